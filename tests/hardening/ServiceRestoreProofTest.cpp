// A restore through the service manager from a backup that is not proven complete. A server started
// as a daemon keeps some database file on its standard output; the restore that gbak inside the
// server runs from a cut-off backup would write its question for the next volume there. The
// program refuses such a restore before it calls the service, and every database stays whole.
#include "cli/WartungFixture.h"
#include "hardening/PrivateFirebirdServer.h"
#include "support/FileContents.h"
#include "support/FirebirdTestDatabase.h"
#include "support/IsqlSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Where the process's descriptor points, or what went wrong.
std::string descriptorTarget(pid_t pid, int descriptor)
{
    std::error_code failure;
    const auto target = std::filesystem::read_symlink(
        "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor), failure);
    return failure ? "(" + failure.message() + ")" : target.string();
}

std::vector<std::string> sideFilesIn(const std::string &folder)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".wiederherstellung-") != std::string::npos
            || name.find(".unfertig-") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

// The database held on the server's standard output survives a refused restore from a cut-off
// backup, the target stays byte for byte, and a complete backup is restored as before.
TEST(ServiceRestoreProof,
     ACutBackupIsRefusedBeforeTheServiceWhileTheServerHoldsADatabaseOnItsOutput)
{
    WartungRun wartung(true);
    const TempFolder &folder = wartung.Folder();
    const std::string held = firebird_test::CreateDatabase(folder.File("gehalten.fdb"), 300);
    const std::string target = firebird_test::CreateDatabase(folder.File("ziel.fdb"), 2000);
    PrivateFirebirdServer server(held);
    const std::string servedTarget = server.Prefix() + target;

    firebird_test::IsqlSession application(server.Prefix() + held);
    ASSERT_TRUE(application.Answered()) << application.Output();
    ASSERT_EQ(descriptorTarget(server.Pid(), STDOUT_FILENO), held);

    const auto backup = wartung.Run("sichern '" + servedTarget + "'");
    ASSERT_EQ(backup.status, 0) << backup.out << backup.err;
    const std::string backupFile = folder.File("ziel.Bak");
    const auto half = std::filesystem::file_size(backupFile) / 2;
    std::filesystem::resize_file(backupFile, half);
    const std::string targetBefore = ReadWholeFile(target);

    const auto refused = wartung.Run("wiederherstellen '" + servedTarget + "'");
    EXPECT_EQ(refused.status, 1) << refused.out << refused.err;
    EXPECT_THAT(refused.out, HasSubstr("Die Sicherung " + server.Prefix() + backupFile
                                       + " ist unvollständig (endet nach " + std::to_string(half)
                                       + " Bytes ohne Abschlusssatz); über den Dienst wird aus ihr "
                                         "nicht wiederhergestellt\n"));
    EXPECT_THAT(refused.out, HasSubstr("Die Datenbank " + servedTarget + " ist unverändert."));
    EXPECT_THAT(refused.out, Not(HasSubstr("GBak meldete")));
    EXPECT_EQ(sideFilesIn(folder.Folder()), std::vector<std::string> {});
    EXPECT_TRUE(ReadWholeFile(target) == targetBefore) << "the target changed";

    application.End();
    EXPECT_EQ(firebird_test::QueryValue(server.Prefix() + held, "select count(*) from ITEMS"),
              "300");

    // A complete backup is restored through the service as before.
    const auto again = wartung.Run("sichern '" + servedTarget + "'");
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    const auto restored = wartung.Run("wiederherstellen '" + servedTarget + "'");
    EXPECT_EQ(restored.status, 0) << restored.out << restored.err;
    EXPECT_THAT(restored.out, HasSubstr("Wiederherstellung abgeschlossen"));
    EXPECT_EQ(firebird_test::QueryValue(servedTarget, "select count(*) from ITEMS"), "2000");
    EXPECT_EQ(firebird_test::QueryValue(server.Prefix() + held, "select count(*) from ITEMS"),
              "300");
}

} // namespace
