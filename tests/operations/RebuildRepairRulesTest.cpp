/*
 * Pins down the file names, command lines and success rules that the rebuild and repair operations
 * depend on, by calling their helper functions directly. Most tests walk a table of inputs and
 * expected results; no gbak process or database is involved, since tool output is placed straight
 * into the state. The name tests follow one chain: a stamp made from the time and a mark made for
 * the run both end up in backup file names. The last test passes its input through a shared
 * context, which the judged function also edits.
 */
#include "operations/Rebuild.h"
#include "operations/Repair.h"
#include "platform/ProcessId.h"
#include "runs/MaintenanceContext.h"
#include "runs/RunFileTag.h"
#include "support/RecordingUserInterface.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

platform::DateTime at(int year, int month, int day, int hour, int minute, int second,
                      int millisecond)
{
    return {year, month, day, hour, minute, second, millisecond};
}

TEST(RepairStamp, DateAndTimeNumbersInUpperCaseHexadecimal)
{
    struct Case
    {
        platform::DateTime now;
        const char *stamp;
    };
    // The stamp is an underscore and two hexadecimal numbers. The first joins two-digit year,
    // month and day without padding month or day: 5 March 2024 gives 2435, which is 983. The
    // second joins hour, minute, second and millisecond, padding all but the hour: 14:05:09.123
    // gives 140509123, which is 85FFFC3. Midnight still contributes a 0, hence B0 for 1 January
    // 2000.
    const Case cases[] = {
        {at(2024, 3, 5, 14, 5, 9, 123), "_98385FFFC3"},
        {at(2000, 1, 1, 0, 0, 0, 0), "_B0"},
        {at(2099, 12, 31, 23, 59, 59, 999), "_F1FFFE1076BF"},
        {at(2026, 1, 1, 9, 7, 5, 1), "_A335680C69"},
        // 3 December and 23 January 2024 give the same date number: only the time tells them apart.
        {at(2024, 12, 3, 14, 5, 9, 124), "_5E3B85FFFC4"},
        {at(2024, 1, 23, 14, 5, 9, 124), "_5E3B85FFFC4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RepairStamp(c.now), c.stamp) << c.stamp;
    EXPECT_NE(RepairStamp(at(2024, 3, 5, 14, 5, 9, 123)),
              RepairStamp(at(2024, 3, 5, 14, 5, 9, 124)))
        << "repairs at different times keep their own backups";
}

TEST(BackupFiles, BesideTheDatabaseOrInTheTempFolderWithTheRunsMark)
{
    struct Case
    {
        std::string database;
        bool isVersion7;
        std::string rebuildFile, repairFile;
    };
    // With isVersion7 set, the backup stays in the database's own folder, server prefix included,
    // and carries no run mark. Otherwise just the base name moves to the temp folder and the mark
    // goes before .Bak. A repair puts its stamp directly after the base name in both cases, and a
    // name without an extension simply gains .Bak.
    const Case cases[] = {
        {"srv01:C:\\Daten\\kunde.gdb", false, "/tmp/wk/kunde.4711-2.Bak",
         "/tmp/wk/kunde_983.4711-2.Bak"},
        {"srv01:C:\\Daten\\kunde.gdb", true, "srv01:C:\\Daten\\kunde.Bak",
         "srv01:C:\\Daten\\kunde_983.Bak"},
        {"C:\\Daten\\kunde.gdb", true, "C:\\Daten\\kunde.Bak", "C:\\Daten\\kunde_983.Bak"},
        {"srv01:/data/kunde.fdb", false, "/tmp/wk/kunde.4711-2.Bak",
         "/tmp/wk/kunde_983.4711-2.Bak"},
        {"/data/ohne", false, "/tmp/wk/ohne.4711-2.Bak", "/tmp/wk/ohne_983.4711-2.Bak"},
        {"/data/ohne", true, "/data/ohne.Bak", "/data/ohne_983.Bak"},
    };
    for (const auto &c : cases) {
        MaintenanceState state;
        state.tempFolder = "/tmp/wk/";
        state.isVersion7 = c.isVersion7;
        EXPECT_EQ(RebuildBackupFile(state, c.database, "4711-2"), c.rebuildFile) << c.database;
        EXPECT_EQ(RepairBackupFile(state, c.database, "_983", "4711-2"), c.repairFile)
            << c.database;
    }
}

TEST(RunFileTag, EveryMarkOfAProcessIsItsOwn)
{
    const std::string first = NewRunFileTag();
    const std::string second = NewRunFileTag();
    // The dash belongs to the prefix: without it, process 471 would also accept a mark that starts
    // with 4711.
    const std::string process = std::to_string(platform::CurrentProcessId()) + "-";
    EXPECT_EQ(first.rfind(process, 0), 0u) << first;
    EXPECT_EQ(second.rfind(process, 0), 0u) << second;
    EXPECT_NE(first, second);
}

TEST(RebuildLines, TheGbakLinesKeepTheirPrefixOrUseTheServiceManager)
{
    MaintenanceState state;
    state.toolsFolder = "/opt/fb/bin/";
    state.adminUser = "sysdba";
    state.adminPassword = "pw";
    state.isVersion7 = false;
    // Without isVersion7 the server prefix stays inside the database path and no -se appears. The
    // comparison is exact, so the double space before -User counts too.
    EXPECT_EQ(RebuildBackupCommandLine(state, "srv01:C:\\Daten\\kunde.gdb", "C:\\Temp\\kunde.Bak"),
              "/opt/fb/bin/gbak -b \"srv01:C:\\Daten\\kunde.gdb\" \"C:\\Temp\\kunde.Bak\"  -User "
              "sysdba -Password pw");
    state.isVersion7 = true;
    // With isVersion7 the prefix srv01: leaves both paths and becomes srv01:service_mgr after -se.
    // The backup file is named first, the database to be replaced second.
    EXPECT_EQ(RebuildRestoreCommandLine(state, "srv01:C:\\Daten\\kunde.gdb",
                                        "srv01:C:\\Daten\\kunde.Bak"),
              "/opt/fb/bin/gbak -rep  -se srv01:service_mgr \"C:\\Daten\\kunde.Bak\" "
              "\"C:\\Daten\\kunde.gdb\"  "
              "-User sysdba -Password pw");
}

TEST(BackupOutputOk, JudgesTheLastNonBlankLine)
{
    struct Case
    {
        Lines output;
        bool ok;
        Lines left;
    };
    // A mention of errors counts only in the last line that is not blank, in any letter case, so
    // an earlier one followed by "finished" passes. Output with nothing but blanks fails. The two
    // German messages fail on their text alone, because the loop below sets the exit code to 0.
    const Case cases[] = {
        {{"gbak:writing data", "gbak:closing file, committing, and finishing. 73728 bytes written"},
         true,
         {"gbak:writing data",
          "gbak:closing file, committing, and finishing. 73728 bytes written"}},
        {{"gbak: ERROR:x", "gbak:Exiting before completion due to errors"},
         false,
         {"gbak: ERROR:x", "gbak:Exiting before completion due to errors"}},
        {{"Exiting due to ERRORS", "  ", "\t", ""}, false, {"Exiting due to ERRORS"}},
        {{"errors found", "finished", " "}, true, {"errors found", "finished"}},
        {{"", " "}, false, {}},
        {{}, false, {}},
        {{"Der Aufruf konnte nicht ausgeführt werden"},
         false,
         {"Der Aufruf konnte nicht ausgeführt werden"}},
        {{"gbak:writing data", "Das Programm wurde durch das Signal 9 abgebrochen"},
         false,
         {"gbak:writing data", "Das Programm wurde durch das Signal 9 abgebrochen"}},
    };
    MemoryMessagesList messages;
    RecordingUserInterface ui;
    MaintenanceContext context(messages, ui);
    for (const auto &c : cases) {
        context.State().outputLines = c.output;
        context.State().toolExitCode = 0;
        EXPECT_EQ(BackupOutputOk(context), c.ok) << (c.output.empty() ? "" : c.output.front());
        // The call trims trailing blank lines from the stored output itself; the other lines must
        // survive unchanged, even when the verdict is false.
        EXPECT_EQ(context.State().outputLines, c.left);
    }

    // gbak that ended with a non-zero code wrote no usable backup, whatever it printed last.
    for (const std::optional<int> code : {std::optional<int>(1), std::optional<int>()}) {
        // This output passes with exit code 0, so the code alone causes the refusal. An empty
        // optional, meaning no exit code is known, is refused just like 1.
        context.State().outputLines = cases[0].output;
        context.State().toolExitCode = code;
        EXPECT_FALSE(BackupOutputOk(context));
    }
}

} // namespace
