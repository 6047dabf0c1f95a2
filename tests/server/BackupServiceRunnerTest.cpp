#include "server/BackupServiceRunner.h"
#include "server/FirebirdLibrary.h"
#include "server/RecordingMessageWindows.h"
#include "support/FirebirdTestDatabase.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class BackupServiceRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(firebird_test::ServerRunning()) << "the local Firebird server does not answer";
        firebird_test::GiveToServer(m_folder.Path().string());
        m_path = m_folder.File("kunde.fdb");
        firebird_test::CreateDatabase(m_path, 5);
    }

    int Run(const std::string &database, const std::string &backupFile, bool isBackup,
            const std::string &password)
    {
        const int code = RunBackupService(database, backupFile, isBackup, "SYSDBA", password);
        m_seen.push_back(LastServiceError());
        for (const auto &event : m_windows.events)
            m_seen.push_back(event);
        return code;
    }

    void ExpectPasswordNeverSeen() const
    {
        for (const auto &text : m_seen)
            EXPECT_EQ(text.find(m_password), std::string::npos) << text;
    }

    TempFolder m_folder;
    std::string m_path;
    std::string m_password = firebird_test::SysdbaPassword();
    RecordingMessageWindows m_windows;
    std::vector<std::string> m_seen;
};

} // namespace

TEST(BackupServiceSplit, RemoteNamesGoToTheirServerAndTheBackupLiesBesideTheDatabase)
{
    struct Case
    {
        std::string name, server, database, backupPath;
    } cases[] = {
        {"srv01:C:\\Daten\\kunde.gdb", "srv01:", "C:\\Daten\\kunde.gdb", "C:\\Daten\\kunde.Bak"},
        {"C:\\Daten\\kunde.gdb", "", "C:\\Daten\\kunde.gdb", "C:\\Daten\\kunde.Bak"},
        {"srv01:/data/kunde.fdb", "srv01:", "/data/kunde.fdb", "/data/kunde.Bak"},
        {"srv01/3051:/data/kunde.fdb", "srv01/3051:", "/data/kunde.fdb", "/data/kunde.Bak"},
        {"srv01/3051:kunden", "srv01/3051:", "kunden", "kunde.Bak"},
        {"[::1]:/data/kunde.fdb", "[::1]:", "/data/kunde.fdb", "/data/kunde.Bak"},
        {"inet://srv01//data/kunde.fdb", "inet://srv01/", "/data/kunde.fdb", "/data/kunde.Bak"},
        {"/data/kunde.fdb", "", "/data/kunde.fdb", "/data/kunde.Bak"},
        {"C:/data/kunde.fdb", "", "C:/data/kunde.fdb", "C:/data/kunde.Bak"},
        {"\\\\host\\share\\kunde.gdb", "", "\\\\host\\share\\kunde.gdb",
         "\\\\host\\share\\kunde.Bak"},
        {"srv01:kunde.gdb", "", "srv01:kunde.gdb", "srv01:kunde.Bak"},
        {"kunde.gdb", "", "kunde.gdb", "kunde.Bak"},
    };
    for (const auto &c : cases) {
        const ServiceTarget target = SplitServiceDatabaseName(c.name);
        EXPECT_EQ(target.serverPrefix, c.server) << c.name;
        EXPECT_EQ(target.databaseName, c.database) << c.name;
        EXPECT_EQ(ServiceBackupPath(target.databaseName, "kunde.Bak"), c.backupPath) << c.name;
    }
}

TEST(BackupServiceMessages, GermanOrItalianTextPerCode)
{
    const std::string italian = "Il programma gbak è terminato col seguente errore: ";
    EXPECT_EQ(ServiceMessageText(1, "DEU"), "Der GBak-Prozess konnte nicht gestarted werden.");
    EXPECT_EQ(ServiceMessageText(1, "ita"), "Non è stato possibile lanciare il processo gbak.");
    EXPECT_EQ(ServiceMessageText(2, "DEU"), "GBak meldete folgenden Fehler: " + LastServiceError());
    EXPECT_EQ(ServiceMessageText(2, "Ita"), italian + LastServiceError());
    EXPECT_EQ(ServiceMessageText(3, "DEU"),
              "Die Rückmeldung des GBak-Prozesses konnte nicht ausgelesen werden.");
    EXPECT_EQ(ServiceMessageText(3, "ITA"),
              "Non è stato possibile leggere il returncode del programma gbak.");
    EXPECT_EQ(ServiceMessageText(4, "ENG"), "Das Hilfsprogramm GBak konnte nicht gefunden werden.");
    EXPECT_EQ(ServiceMessageText(4, "ITA"), "Non è stato possibile eseguire il programma gbak.");
    EXPECT_EQ(ServiceMessageText(5, ""), "Die Meldungsdatei konnte nicht erstellt werden.");
    EXPECT_EQ(ServiceMessageText(5, "ITA"), "Non è stato possibile di creare il file di message.");
    EXPECT_EQ(ServiceMessageText(6, "DEU"), "Der Parameter NOBACKUP wurde gesetzt.");
    EXPECT_EQ(ServiceMessageText(6, "ITA"), "Trovato la configurazione NOBACKUP.");
    for (int code : {-1, 0, 7})
        EXPECT_EQ(ServiceMessageText(code, "DEU"), "") << code;
}

// A service backup counts only when its output ends with the closing line and holds no error line.
TEST(BackupServiceProof, OnlyACleanEndWithTheClosingLineProvesABackup)
{
    using Lines = std::vector<std::string>;
    const std::string closing = "gbak:closing file, committing, and finishing. 1024 bytes written ";
    const struct
    {
        Lines lines;
        bool proven;
    } cases[] = {
        {{"gbak:readied database /d/kunde.fdb for backup", closing}, true},
        {{"gbak:writing data for table ERRORS", "gbak:   3 records written", closing, "  "}, true},
        {{"GBAK:Closing file, committing, and finishing. 0 bytes written"}, true},
        {{}, false},
        {{"gbak:readied database /d/kunde.fdb for backup", "gbak:writing data for table ITEMS"},
         false},
        {{closing, "gbak:writing data for table ITEMS"}, false},
        {{"gbak: ERROR:Permission denied", closing}, false},
        {{"gbak:Exiting before completion due to errors", closing}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServiceBackupProven(c.lines), c.proven)
            << (c.lines.empty() ? std::string("(none)") : c.lines.front());
}

TEST_F(BackupServiceRunnerTest, BacksUpAndRestoresLocallyAndOverTcpShowingTheServersLines)
{
    const std::string backupFile = m_folder.File("kunde.Bak");
    for (const std::string &database : {m_path, "localhost:" + m_path}) {
        SCOPED_TRACE(database);
        std::filesystem::remove(backupFile);
        m_windows.events.clear();
        ASSERT_EQ(Run(database, "kunde.Bak", true, m_password), cServiceDone) << LastServiceError();
        ASSERT_TRUE(std::filesystem::exists(backupFile));
        EXPECT_EQ(m_windows.events.front(), "show Interbase Backup|");
        EXPECT_EQ(m_windows.events[1], "caption Interbase Backup");
        EXPECT_EQ(m_windows.Texts().front(), "gbak:readied database " + m_path + " for backup ");
        EXPECT_GT(m_windows.Texts().size(), 10u);
        EXPECT_EQ(m_windows.events.back(), "close");

        firebird_test::GiveToServer(backupFile);
        firebird_test::QueryValue(m_path, "delete from ITEMS where ID > 2");
        m_windows.events.clear();
        ASSERT_EQ(Run(database, "kunde.Bak", false, m_password), cServiceDone)
            << LastServiceError();
        firebird_test::GiveToServer(m_path);
        EXPECT_EQ(firebird_test::QueryValue(m_path, "select count(*) from ITEMS"), "5")
            << "the restore replaced the database";
        EXPECT_EQ(m_windows.events.front(), "show Interbase Restore|");
        EXPECT_EQ(m_windows.Texts().front(), "gbak:opened file " + backupFile + " ");
        EXPECT_EQ(m_windows.events.back(), "close");
    }
    ExpectPasswordNeverSeen();
}

TEST_F(BackupServiceRunnerTest, ServiceManagerThatCannotBeReachedGivesCode1)
{
    struct Case
    {
        std::string database, password, error;
    } cases[] = {
        {"127.0.0.1/3059:" + m_path, m_password, "Unable to complete network request"},
        {"localhost:" + m_path, m_password + "-falsch", "password"},
    };
    for (const auto &c : cases) {
        m_windows.events.clear();
        EXPECT_EQ(Run(c.database, "kunde.Bak", true, c.password), cServiceUnreachable)
            << c.database;
        EXPECT_NE(LastServiceError().find(c.error), std::string::npos) << LastServiceError();
        EXPECT_EQ(m_windows.events, (std::vector<std::string> {"show Interbase Backup|", "close"}));
        EXPECT_FALSE(MessageWindowIsShown());
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("kunde.Bak")));

    UseFirebirdLibraryForTesting({"libfbclient-fehlt.so"});
    EXPECT_EQ(Run(m_path, "kunde.Bak", true, m_password), cServiceUnreachable);
    UseFirebirdLibraryForTesting({});
    EXPECT_NE(LastServiceError().find("Firebird-Client-Bibliothek"), std::string::npos);
    ExpectPasswordNeverSeen();
}

TEST_F(BackupServiceRunnerTest, ServiceThatFailsWhileRunningGivesCode2AndTheServersMessage)
{
    const std::string missingFolder = m_folder.File("fehlt") + "/";
    for (const std::string &database : {m_path, "localhost:" + m_path}) {
        SCOPED_TRACE(database);
        m_windows.events.clear();
        EXPECT_EQ(Run(database, "fehlt/kunde.Bak", true, m_password), cServiceFailed);
        EXPECT_NE(LastServiceError().find("cannot open backup file " + missingFolder + "kunde.Bak"),
                  std::string::npos)
            << LastServiceError();
        EXPECT_EQ(ServiceMessageText(cServiceFailed, "DEU"),
                  "GBak meldete folgenden Fehler: " + LastServiceError());
        EXPECT_EQ(m_windows.events.back(), "close");
        EXPECT_FALSE(MessageWindowIsShown());

        EXPECT_EQ(Run(database, "fehlt/kunde.Bak", false, m_password), cServiceFailed);
        EXPECT_NE(LastServiceError().find(missingFolder + "kunde.Bak"), std::string::npos)
            << LastServiceError();
    }
    EXPECT_EQ(firebird_test::QueryValue(m_path, "select count(*) from ITEMS"), "5")
        << "a failed restore leaves the database alone";

    const std::string error = LastServiceError();
    EXPECT_EQ(Run(m_path, "kunde.Bak", true, m_password), cServiceDone);
    EXPECT_EQ(LastServiceError(), error) << "a successful run leaves the last error";
    ExpectPasswordNeverSeen();
}
