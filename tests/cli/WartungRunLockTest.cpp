#include "WartungFixture.h"

#include "support/FirebirdTestDatabase.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;
using testing::Not;

std::string rowCount(const std::string &database)
{
    return firebird_test::QueryValue(database, "select count(*) from ITEMS");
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

std::string fileText(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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
        return fileText(waiting.out).find("gewartet, bis er endet") != std::string::npos;
    })) << fileText(waiting.out);
    held.Release();
    const auto rebuilt = wartung.Finish(rebuild);
    const auto checked = wartung.Finish(waiting);
    EXPECT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_THAT(checked.out, HasSubstr(busy));
    EXPECT_THAT(checked.out, HasSubstr("; es wird bis zu 120 Sekunden gewartet, bis er endet\n"
                                       "Überprüfe "
                                       + database + "\n"));
    EXPECT_EQ(rowCount(database), "200");
}

} // namespace

