// The database server goes away in the middle of a run: stopped between two databases of a list
// run, or gone while its service manager runs a backup. A second local server of the suite's own
// is the one that goes away (see PrivateFirebirdServer.h).
#include "hardening/FaultFixture.h"
#include "hardening/PrivateFirebirdServer.h"
#include "operations/BackupRestore.h"
#include "operations/CheckOperations.h"
#include "runs/LocalRoute.h"
#include "runs/LocalRoute.h"
#include "server/BackupServiceRunner.h"
#include "server/MessageWindow.h"

#include <signal.h>

#include <functional>
#include <memory>

namespace {

using Kind = UserInterface::MessageKind;

// Message windows that call the suite's hook with each progress line the service shows.
class HookedMessageWindows : public MessageWindowFactory
{
public:
    // Called from inside SetText, so whatever the hook does happens while the code showing the
    // line is still in the middle of its work.
    std::function<void(const std::string &)> onLine;
    std::vector<std::string> lines;
    int shown = 0;
    // Counted when a window is destroyed; comparing it with `shown` reveals a window left open on
    // an error path.
    int closed = 0;

    // Registers itself for the whole process, and the destructor sets the factory to null instead
    // of restoring an earlier one, so two of these must not overlap.
    HookedMessageWindows() { SetMessageWindowFactory(this); }
    ~HookedMessageWindows() override { SetMessageWindowFactory(nullptr); }

    // The caller owns the window, but the window refers back to this factory and must be destroyed
    // before it.
    std::unique_ptr<MessageWindow> Show(const std::string &, const std::string &) override
    {
        ++shown;
        return std::make_unique<Window>(*this);
    }

private:
    class Window : public MessageWindow
    {
    public:
        explicit Window(HookedMessageWindows &owner) : m_owner(owner) { }
        ~Window() override { ++m_owner.closed; }
        void SetCaption(const std::string &) override { }
        void SetText(const std::string &text) override
        {
            // Record first, then call the hook: the line during which a hook stops the server
            // still counts.
            m_owner.lines.push_back(text);
            if (m_owner.onLine)
                m_owner.onLine(text);
        }
        void Repaint() override { }

    private:
        HookedMessageWindows &m_owner;
    };
};

// Each test gets a fresh fixture and with it a server of its own, so a server killed in one test
// is not carried into the next.
class ServerFaults : public FaultTest
{
protected:
    PrivateFirebirdServer server;

    // A database of the suite's own server, named the way a user names a database on a server.
    std::string CreateServerDatabase(const std::string &name, int rows = 10)
    {
        // The file is created under its plain path; only the returned name carries the prefix that
        // leads through the second server.
        return server.Prefix() + CreateDatabase(name, rows);
    }
};

TEST_F(ServerFaults, AServerStoppedBetweenTwoDatabasesFailsTheSecondAndTheRunGoesOn)
{
    const std::string first = CreateServerDatabase("erste.fdb");
    const std::string second = CreateServerDatabase("zweite.fdb");
    // Without the prefix this database does not depend on the server being stopped.
    const std::string third = CreateDatabase("dritte.fdb");
    ui.afterStep = [&] {
        // The hook runs again after later steps; the check keeps it from stopping a server that is
        // already down.
        if (server.Running())
            server.Stop(SIGTERM);
    };

    RunList({first, second, third}, SweepOff);

    const auto lines = messages.Lines();
    const std::string separator(61, '-');
    // Guards the indexing below: five lines are read from the front and up to five back from the
    // end, so with 10 lines these are 0 to 4 and 5 to 9, without overlap.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Automatischen Sweep für " + first + " deaktivieren");
    EXPECT_EQ(lines[1], "Automatischer Sweep für " + first + " ist jetzt aus.");
    EXPECT_EQ(lines[2], separator);
    EXPECT_EQ(lines[3], "Automatischen Sweep für " + second + " deaktivieren");
    EXPECT_EQ(lines[4], "Der Firebird-Server von " + second
                            + " ist nicht erreichbar (Netzwerkfehler): läuft er, stimmen Name und "
                              "Port, und lässt die Firewall die Verbindung zu?")
        << "the German line before gfix's";
    EXPECT_TRUE(MessagesMention("Unable to complete network request")) << "gfix's report is shown";
    EXPECT_TRUE(MessagesContain("Das Umstellen des automatischen Sweeps für " + second
                                + " ist fehlgeschlagen."));
    // The third, a database of this machine, goes through the running server, and says so.
    EXPECT_EQ(lines[lines.size() - 5], separator);
    EXPECT_EQ(lines[lines.size() - 4], ServerRouteLine("localhost:" + third));
    EXPECT_EQ(lines[lines.size() - 3], "Automatischen Sweep für " + third + " deaktivieren");
    EXPECT_EQ(lines.back(), separator);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, Kind::Error);
    // The three databases add up: first and third succeed, second fails.
    EXPECT_EQ(ui.messages[0].text, "2 erfolgreich, davon 0 mit Warnung, 1 fehlgeschlagen");
    EXPECT_EQ(ui.progressClosed, 1);

    // The first two names lead through the stopped server, so it has to run again before their
    // values can be read.
    server.Start();
    EXPECT_EQ(firebird_test::QueryValue(first, "select MON$SWEEP_INTERVAL from MON$DATABASE"), "0");
    // 20000 is Firebird's default interval: the failed step left the second database as it was
    // created, while 0 means the sweep is off.
    EXPECT_EQ(firebird_test::QueryValue(second, "select MON$SWEEP_INTERVAL from MON$DATABASE"),
              "20000");
    EXPECT_EQ(firebird_test::QueryValue(third, "select MON$SWEEP_INTERVAL from MON$DATABASE"), "0");
}

TEST_F(ServerFaults, AServiceManagerThatDisappearsDuringABackupGivesCodeTwo)
{
    const std::string database = CreateServerDatabase("kunde.fdb", 2000);
    HookedMessageWindows windows;
    windows.onLine = [&](const std::string &) {
        // SIGKILL cannot be handled, so unlike SIGTERM above it gives the server no chance to shut
        // down in order.
        if (server.Running())
            server.Stop(SIGKILL);
    };

    const int code
        = RunBackupService(database, "kunde.Bak", true, "SYSDBA", firebird_test::SysdbaPassword());

    EXPECT_EQ(code, cServiceFailed) << LastServiceError();
    EXPECT_FALSE(LastServiceError().empty());
    // The one line is the one whose hook killed the server.
    EXPECT_EQ(windows.lines.size(), 1u) << "no line after the server had gone";
    // The line counted above proves that a window was shown, so this cannot pass as 0 equal to 0.
    EXPECT_EQ(windows.closed, windows.shown);
}

TEST_F(ServerFaults, ABackupWhoseServiceManagerDisappearsFailsWithoutFallingBackToGbak)
{
    const std::string database = CreateServerDatabase("kunde.fdb", 2000);
    context.State().isVersion7 = true;
    HookedMessageWindows windows;
    windows.onLine = [&](const std::string &) {
        if (server.Running())
            server.Stop(SIGKILL);
    };

    EXPECT_FALSE(DoBackup(context, database, {}));

    EXPECT_TRUE(context.commandLines.empty()) << "gbak must not take over";
    // The failure of the service is reported in gbak's wording although no command line was
    // recorded.
    EXPECT_TRUE(MessagesMention("GBak meldete folgenden Fehler: "));
    EXPECT_FALSE(MessagesContain(kBackupDone));
    ExpectNoPasswordShown();
}

} // namespace
