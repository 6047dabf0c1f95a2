// What a restore may read, decided before anything changes: files that are no complete backup are
// refused with their reason, and a backup on another server counts only while this program's
// record says that the service finished it.
#include "operations/BackupProof.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(BackupProof, FilesThatAreNoCompleteBackupAreRefusedWithTheirReason)
{
    TempFolder folder;
    folder.Write("leer.Bak", "");
    folder.Write("text.Bak", "Dies ist keine Sicherung, nur ein Text.\n");
    std::filesystem::create_directory(folder.File("ordner.Bak"));
    struct Case
    {
        std::string file;
        std::string line;
    };
    const Case cases[] = {
        {folder.File("fehlt.Bak"), "Die Sicherung " + folder.File("fehlt.Bak")
                                       + " gibt es nicht; es wird nichts "
                                         "wiederhergestellt"},
        {folder.File("leer.Bak"),
         "Die Sicherung " + folder.File("leer.Bak")
             + " ist unvollständig (endet nach 0 Bytes ohne Abschlusssatz); über den Dienst wird "
               "aus ihr nicht wiederhergestellt"},
        {folder.File("text.Bak"), "Die Datei " + folder.File("text.Bak")
                                      + " ist keine Sicherung von gbak; über den Dienst wird aus "
                                        "ihr nicht wiederhergestellt"},
        {folder.File("ordner.Bak"),
         "Die Sicherung " + folder.File("ordner.Bak") + " kann nicht gelesen werden ("},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        MaintenanceState state;
        EXPECT_EQ(ProveBackupForService(state, c.file), RestoreRoute::eRefused);
        ASSERT_EQ(state.outputLines.size(), 1u);
        EXPECT_THAT(state.outputLines[0], StartsWith(c.line));
        // The same file is refused for the gbak tool, with the tail that fits it.
        MaintenanceState tool;
        EXPECT_FALSE(ProveBackupForGbak(tool, c.file));
        ASSERT_EQ(tool.outputLines.size(), 1u);
        EXPECT_THAT(tool.outputLines[0], StartsWith(c.line.substr(0, c.line.find("; "))));
    }
    // Names of this machine's server are read here too.
    MaintenanceState state;
    EXPECT_EQ(ProveBackupForService(state, "localhost:" + folder.File("leer.Bak")),
              RestoreRoute::eRefused);
    EXPECT_THAT(state.outputLines,
                ElementsAre(StartsWith("Die Sicherung localhost:" + folder.File("leer.Bak")
                                       + " ist unvollständig (endet nach 0 Bytes")));
}

// The record outlives the process in its file, is read anew by each process, and a name that is
// forgotten (a backup over it started) no longer counts.
TEST(BackupProof, ABackupOnAnotherServerCountsOnlyWhileItIsRecorded)
{
    TempFolder folder;
    const std::string backup = "srv01:/daten/kunde.Bak";
    MaintenanceState first;
    first.serviceBackupRecordFile = folder.File("dienstsicherungen.tsv");
    EXPECT_EQ(ProveBackupForService(first, backup), RestoreRoute::eRefused);
    EXPECT_THAT(first.outputLines,
                ElementsAre("Die Sicherung srv01:/daten/kunde.Bak liegt auf einem anderen Server "
                            "und ist nicht als vollständig verzeichnet; über den Dienst wird aus "
                            "ihr nicht wiederhergestellt (wie sie sich auf dem Server prüfen "
                            "lässt, steht im README)"));

    RecordServiceBackup(first, backup, 123456);
    RecordServiceBackup(first, "srv02:/x/y.Bak", 0);
    MaintenanceState later;
    later.serviceBackupRecordFile = first.serviceBackupRecordFile;
    EXPECT_EQ(ProveBackupForService(later, "SRV01:/daten/kunde.Bak"), RestoreRoute::eService);
    EXPECT_EQ(RecordedServiceBackup(later, backup), std::optional<std::uint64_t>(123456));
    EXPECT_EQ(ProveBackupForService(later, "srv01:/daten/KUNDE.Bak"), RestoreRoute::eRefused);

    std::string error;
    EXPECT_TRUE(ForgetServiceBackup(later, backup, error)) << error;
    EXPECT_EQ(ProveBackupForService(first, backup), RestoreRoute::eRefused)
        << "another process forgot the backup in the file, but its own copy still counted";
    EXPECT_EQ(RecordedServiceBackup(first, "srv02:/x/y.Bak"), std::optional<std::uint64_t>(0));
    EXPECT_EQ(folder.Read("dienstsicherungen.tsv"), "srv02:/x/y.Bak\t0\n");
}

TEST(BackupProof, TheServiceSaysHowManyBytesItWroteInItsClosingLine)
{
    EXPECT_EQ(ServiceBackupBytes({"gbak:writing data for table ITEMS",
                                  "gbak:closing file, committing, and finishing. 1234567 bytes "
                                  "written"}),
              1234567u);
    EXPECT_EQ(ServiceBackupBytes({"gbak:writing data for table ITEMS"}), 0u);
}

} // namespace
