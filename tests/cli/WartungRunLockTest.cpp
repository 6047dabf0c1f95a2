#include "WartungFixture.h"

#include "runs/LocalRoute.h"
#include "support/FileContents.h"
#include "support/FirebirdTestDatabase.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using testing::Not;

std::string rowCount(const std::string &database)
{
    return firebird_test::QueryValue(database, "select count(*) from ITEMS");
}

std::string shutdownMode(const std::string &database)
{
    return firebird_test::QueryValue(database, "select MON$SHUTDOWN_MODE from MON$DATABASE");
}

std::string localHost()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

bool waitFor(const std::function<bool()> &condition)
{
    for (int wait = 0; wait < 1200; ++wait) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A run held back at its restore: the tools folder's gbak says when the restore begins and waits
// until the suite lets it go on.
class HeldRestore
{
public:
    explicit HeldRestore(const WartungRun &wartung)
        : m_held(wartung.Folder().File("gehalten")), m_go(wartung.Folder().File("weiter"))
    {
        wartung.UseToolsWith("langsam/", "gbak",
                             "#!/bin/sh\ncase \" $* \" in *\" -rep \"*)\n  touch '" + m_held
                                 + "'\n  while [ ! -e '" + m_go
                                 + "' ]; do sleep 0.05; done;;\nesac\nexec /usr/bin/gbak \"$@\"\n");
    }
    bool Reached() const
    {
        return waitFor([this] { return std::filesystem::exists(m_held); });
    }
    void Release() const { std::ofstream(m_go).put('x'); }

private:
    std::string m_held;
    std::string m_go;
};

// x/kunde.fdb and y/kunde.fdb rebuilt at once, the first held back at its restore while the
// second runs from start to end: each keeps its own rows (their backups in the shared temp folder
// used to have one name, and the held run restored the other database's backup).
TEST(WartungRunLock, TwoRebuildsOfDatabasesOfOneNameKeepTheirOwnRows)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    std::filesystem::create_directories(folder.File("x"));
    std::filesystem::create_directories(folder.File("y"));
    firebird_test::GiveToServer(folder.File("x"));
    firebird_test::GiveToServer(folder.File("y"));
    const std::string first = firebird_test::CreateDatabase(folder.File("x/kunde.fdb"), 300);
    const std::string second = firebird_test::CreateDatabase(folder.File("y/kunde.fdb"), 500);

    const HeldRestore held(wartung);
    const auto slow = wartung.Start("neuaufbau '" + first + "'");
    ASSERT_GT(slow.pid, 0);
    ASSERT_TRUE(held.Reached()) << "the first rebuild never reached its restore";
    wartung.UseToolsFolder("/usr/bin/");
    const auto fast = wartung.Run("neuaufbau '" + second + "'");
    held.Release();
    const auto slowResult = wartung.Finish(slow);

    EXPECT_EQ(fast.status, 0) << fast.out << fast.err;
    EXPECT_EQ(slowResult.status, 0) << slowResult.out << slowResult.err;
    EXPECT_EQ(rowCount(first), "300");
    EXPECT_EQ(rowCount(second), "500");
}

// With the flag on, kunde.fdb and kunde.gdb of one folder back up to the one kunde.Bak beside them:
// while the first rebuild holds it (here held back at its restore), the second is refused before
// anything changes, and each database keeps its own rows.
TEST(WartungRunLock, WithTheFlagTheSharedBackupBesideTheDatabaseIsLocked)
{
    WartungRun wartung(true);
    const TempFolder &folder = wartung.Folder();
    const std::string first = firebird_test::CreateDatabase(folder.File("kunde.fdb"), 300);
    const std::string second = firebird_test::CreateDatabase(folder.File("kunde.gdb"), 500);

    const HeldRestore held(wartung);
    const auto slow = wartung.Start("neuaufbau '" + first + "'");
    ASSERT_GT(slow.pid, 0);
    ASSERT_TRUE(held.Reached()) << "the first rebuild never reached its restore";
    wartung.UseToolsFolder("/usr/bin/");
    const auto refused = wartung.Run("neuaufbau '" + second + "'");
    held.Release();
    const auto slowResult = wartung.Finish(slow);

    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_EQ(refused.out, ServerRouteLine("localhost:" + second) + "\nDie Sicherungsdatei "
                               + folder.File("kunde.Bak")
                               + " wird schon von einem anderen Lauf bearbeitet (Prozess "
                               + std::to_string(slow.pid) + " auf " + localHost() + ": "
                               + WARTUNG_PROGRAM + " --einstellungen " + folder.Folder()
                               + " neuaufbau " + first + "); sie wird jetzt nicht bearbeitet\n");
    EXPECT_EQ(slowResult.status, 0) << slowResult.out << slowResult.err;
    EXPECT_EQ(rowCount(first), "300");
    EXPECT_EQ(rowCount(second), "500");
    EXPECT_EQ(shutdownMode(second), "0") << "nobody was disconnected";
}

// A second run on the same database: refused at once with a line naming the first run, or with
// --warten told whom it waits for, and run when the first has ended.
TEST(WartungRunLock, ASecondRunOnTheSameDatabaseIsRefusedOrWaits)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    const std::string database = firebird_test::CreateDatabase(folder.File("kunde.fdb"), 200);

    const HeldRestore held(wartung);
    const auto rebuild = wartung.Start("neuaufbau '" + database + "'");
    ASSERT_GT(rebuild.pid, 0);
    ASSERT_TRUE(held.Reached()) << "the rebuild never reached its restore";
    wartung.UseToolsFolder("/usr/bin/");

    const std::string busy = "Die Datenbank " + database
                             + " wird schon von einem anderen Lauf bearbeitet (Prozess "
                             + std::to_string(rebuild.pid) + " auf ";
    const auto refused = wartung.Run("pruefen '" + database + "'");
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_THAT(refused.out, HasSubstr(busy));
    EXPECT_THAT(refused.out, HasSubstr("wartung --einstellungen "));
    EXPECT_THAT(refused.out, HasSubstr(" neuaufbau " + database
                                       + "); sie wird jetzt nicht "
                                         "bearbeitet\n"));
    EXPECT_THAT(refused.out, Not(HasSubstr("Überprüfe")));

    const auto timedOut = wartung.Run("pruefen --warten 1 '" + database + "'");
    EXPECT_EQ(timedOut.status, 1) << timedOut.out << timedOut.err;
    EXPECT_THAT(timedOut.out, HasSubstr("; es wird bis zu 1 Sekunde gewartet, bis er endet\n"));
    EXPECT_THAT(timedOut.out, HasSubstr(" wird nach 1 Sekunde Warten noch immer von einem "
                                        "anderen Lauf bearbeitet (Prozess "
                                        + std::to_string(rebuild.pid)));

    const auto waiting = wartung.Start("pruefen --warten 120 '" + database + "'");
    ASSERT_GT(waiting.pid, 0);
    ASSERT_TRUE(waitFor([&] {
        return ReadWholeFile(waiting.out).find("gewartet, bis er endet") != std::string::npos;
    })) << ReadWholeFile(waiting.out);
    held.Release();
    const auto rebuilt = wartung.Finish(rebuild);
    const auto checked = wartung.Finish(waiting);
    EXPECT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_THAT(checked.out, HasSubstr(busy));
    EXPECT_THAT(checked.out, HasSubstr("; es wird bis zu 120 Sekunden gewartet, bis er endet\n"
                                       + ServerRouteLine("localhost:" + database) + "\nÜberprüfe "
                                       + database + "\n"));
    EXPECT_EQ(rowCount(database), "200");
}

} // namespace

namespace {

std::vector<std::string> sideFilesOf(const std::string &database)
{
    std::vector<std::string> found;
    const std::filesystem::path path(database);
    for (const auto &entry : std::filesystem::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().rfind(path.filename().string() + ".wiederherstellung-",
                                                   0)
            == 0)
            found.push_back(entry.path().string());
    return found;
}

// The record in /var/tmp that a run of the database left, or empty.
std::string recordOf(const std::string &database)
{
    for (const auto &entry : std::filesystem::directory_iterator("/var/tmp")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("wartungskonsole-", 0) == 0 && entry.path().extension() == ".lauf"
            && ReadWholeFile(entry.path().string()).find("\ndatei=" + database + "\n")
                   != std::string::npos)
            return entry.path().string();
    }
    return {};
}

// Waits until the name is moved onto in the folder (the exchange of a side restore), and kills
// the process at once.
bool killAtExchange(const std::string &folder, const std::string &name, pid_t pid)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO) < 0)
        return false;
    alignas(inotify_event) char buffer[4096];
    pollfd ready {watch, POLLIN, 0};
    bool killed = false;
    while (!killed && ::poll(&ready, 1, 60000) > 0) {
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0 && name == event->name) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return killed;
}

} // namespace

// wartung killed with SIGKILL during a restore, before the exchange (the database in full
// shutdown, a complete side file beside it) and just after it (the restored database in place,
// the replaced one under the side name): the next run on the database, here a backup, or
// `wartung aufraeumen`, removes the unfinished side file (before) or keeps the replaced database
// under a name of its own (after), brings the database online, says so in one line and goes on.
TEST(WartungRunRecord, WhatAKilledRestoreLeftTheNextRunMends)
{
    struct Case
    {
        bool afterExchange;
        const char *next; // the command that finds it
    };
    const Case cases[] = {
        {false, "sichern"},
        {false, "aufraeumen"},
        {true, "sichern"},
        {true, "aufraeumen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.afterExchange ? "after" : "before") + " the exchange, then "
                     + c.next);
        WartungRun wartung;
        const TempFolder &folder = wartung.Folder();
        const std::string database = firebird_test::CreateDatabase(folder.File("kunde.fdb"), 100);
        const std::string backups = folder.File("sicherung");
        ASSERT_EQ(wartung.Run("sichern --ordner '" + backups + "' '" + database + "'").status, 0);
        firebird_test::QueryValue(
            database, "insert into ITEMS select ID + 1000, NAME from ITEMS rows 50; commit");
        ASSERT_EQ(rowCount(database), "150");

        // Before the exchange: held after its restore by a gbak that then sleeps; after it:
        // killed the moment the restored file takes the database's name.
        const std::string marker = folder.File("gbak.pid");
        if (!c.afterExchange)
            wartung.UseToolsWith("haltend/", "gbak",
                                 "#!/bin/sh\n/usr/bin/gbak \"$@\"\nstatus=$?\ncase \" $* \" in *\" "
                                 "-rep \"*) echo $$ > '"
                                     + marker + "'; sleep 600;;\nesac\nexit $status\n");
        const auto restore
            = wartung.Start("wiederherstellen --ordner '" + backups + "' '" + database + "'");
        ASSERT_GT(restore.pid, 0);
        if (c.afterExchange) {
            ASSERT_TRUE(killAtExchange(folder.Folder(), "kunde.fdb", restore.pid));
        } else {
            ASSERT_TRUE(waitFor([&] { return !ReadWholeFile(marker).empty(); }));
            ::kill(restore.pid, SIGKILL);
        }
        const auto killed = wartung.Finish(restore);
        EXPECT_EQ(killed.status, -1) << killed.out;
        if (!ReadWholeFile(marker).empty())
            ::kill(std::stol(ReadWholeFile(marker)), SIGKILL);
        wartung.UseToolsFolder("/usr/bin/");
        const std::vector<std::string> left = sideFilesOf(database);
        ASSERT_EQ(left.size(), 1u) << "the killed run left its side file";
        // A reboot empties the folder of the locks; the record in /var/tmp stays and is enough.
        const std::string record = recordOf(database);
        ASSERT_FALSE(record.empty()) << "no record of the killed run in /var/tmp";
        std::filesystem::remove(
            "/run/lock/"
            + std::filesystem::path(record).filename().replace_extension(".sperre").string());

        const std::string command
            = std::string(c.next) == "sichern"
                  ? "sichern --ordner '" + folder.File("neu") + "' '" + database + "'"
                  : "aufraeumen '" + database + "'";
        const auto next = wartung.Run(command);
        EXPECT_EQ(next.status, 0) << next.out << next.err;
        EXPECT_THAT(next.out, HasSubstr("Aufgeräumt nach dem abgebrochenen Lauf (Prozess "
                                        + std::to_string(restore.pid) + " auf "));
        EXPECT_THAT(next.out,
                    HasSubstr(" wiederherstellen --ordner " + backups + " " + database
                              + "; Schritt: Beginne Wiederherstellung von " + backups
                              + "/kunde.Bak => " + database + ") an der Datenbank " + database));
        // After the exchange the replaced database is kept: its replacement was not yet read
        // back. Before it the side file is an unfinished restore and goes.
        const std::string kept = database + ".ersetzt-" + std::to_string(restore.pid);
        EXPECT_THAT(next.out,
                    HasSubstr((c.afterExchange
                                   ? "; die ersetzte Datenbank bleibt als " + kept
                                         + " erhalten und darf gelöscht werden, wenn die "
                                           "wiederhergestellte stimmt; keine Dateien zu entfernen"
                                   : "; entfernt: " + left.front())
                              + "; die Datenbank ist online (für alle Benutzer freigegeben)"));
        EXPECT_EQ(std::filesystem::exists(kept), c.afterExchange);
        if (c.afterExchange) {
            // It is still in the full shutdown of the restore; brought online it has every row.
            const std::string online = "ISC_PASSWORD='" + firebird_test::SysdbaPassword()
                                       + "' /usr/bin/gfix -online -user SYSDBA '" + kept + "'";
            EXPECT_EQ(std::system(online.c_str()), 0);
            EXPECT_EQ(rowCount(kept), "150") << "the replaced database is whole";
        }
        EXPECT_EQ(c.afterExchange,
                  next.out.find("die wiederhergestellte Datenbank war schon an ihrer Stelle")
                      != std::string::npos)
            << next.out;
        EXPECT_TRUE(sideFilesOf(database).empty());
        EXPECT_EQ(shutdownMode(database), "0");
        EXPECT_EQ(rowCount(database), c.afterExchange ? "100" : "150");

        const auto again = wartung.Run("aufraeumen '" + database + "'");
        EXPECT_EQ(again.status, 0) << again.out << again.err;
        EXPECT_EQ(again.out, ServerRouteLine("localhost:" + database) + "\nAn der Datenbank "
                                 + database + " war nichts aufzuräumen\n");
    }
}

// A rebuild of a database named with another server's prefix (127.1:, which the program takes for
// another machine and which reaches this machine's server), killed with SIGKILL while it restores
// into its side database on that server, leaves the database in full shutdown. The next run brings
// it back online through the server, names the side database on the server that it cannot remove,
// and says which step was stopped; the finished backup in the temp folder stays.
TEST(WartungRunRecord, WhatAKilledRebuildOfAnotherServersDatabaseLeftTheNextRunMends)
{
    WartungRun wartung;
    const TempFolder &folder = wartung.Folder();
    std::filesystem::create_directories(folder.File("srv"));
    firebird_test::GiveToServer(folder.File("srv"));
    const std::string database = firebird_test::CreateDatabase(folder.File("srv/kunde.fdb"), 100);
    const std::string remote = "127.1:" + database;
    const std::string marker = folder.File("gbak.pid");
    wartung.UseToolsWith(
        "haltend/", "gbak",
        "#!/bin/sh\n/usr/bin/gbak \"$@\"\nstatus=$?\ncase \" $* \" in *\" -rep \"*) "
        "echo $$ > '"
            + marker + "'; sleep 600;;\nesac\nexit $status\n");
    const auto rebuild = wartung.Start("neuaufbau '" + remote + "'");
    ASSERT_GT(rebuild.pid, 0);
    ASSERT_TRUE(waitFor([&] { return !ReadWholeFile(marker).empty(); }))
        << "the rebuild never reached its restore";
    ::kill(rebuild.pid, SIGKILL);
    const auto killed = wartung.Finish(rebuild);
    EXPECT_EQ(killed.status, -1) << killed.out;
    ::kill(std::stol(ReadWholeFile(marker)), SIGKILL);
    wartung.UseToolsFolder("/usr/bin/");
    const std::string record = recordOf(remote);
    ASSERT_FALSE(record.empty()) << "no record of the killed run in /var/tmp";
    const std::string recorded = ReadWholeFile(record);
    EXPECT_THAT(recorded, HasSubstr("\nabschaltung=0\n"));
    EXPECT_THAT(recorded, HasSubstr("\nzwischendatei1="));

    const auto next = wartung.Run("aufraeumen '" + remote + "'");
    EXPECT_EQ(next.status, 0) << next.out << next.err;
    EXPECT_THAT(next.out, HasSubstr("Aufgeräumt nach dem abgebrochenen Lauf (Prozess "
                                    + std::to_string(rebuild.pid) + " auf "));
    EXPECT_THAT(next.out, HasSubstr("; Schritt: Die Datenbank wird neu erstellt) an der Datenbank "
                                    + remote + "; keine Dateien zu entfernen"));
    EXPECT_THAT(next.out, HasSubstr("; auf dem Server bleibt " + remote + ".wiederherstellung-"));
    EXPECT_THAT(next.out, HasSubstr("; die Datenbank ist online (für alle Benutzer freigegeben) "
                                    "wie vorgefunden\n"));
    EXPECT_EQ(shutdownMode(database), "0");
    EXPECT_EQ(rowCount(database), "100");
    EXPECT_TRUE(recordOf(remote).empty()) << "the record goes once mended";
}
