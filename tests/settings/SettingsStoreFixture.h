#pragma once

#include "SettingsTestSupport.h"
#include "platform/ProgramPaths.h"
#include "settings/SettingsStore.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

// A program installed in prog/ and started in work/ of a fresh temporary folder, with the store
// just started up and its message boxes recorded.
class SettingsStoreFixture : public ::testing::Test
{
protected:
    TempFolder root;
    std::string programFolder = root.Folder() + "prog/";
    std::string workingFolder = root.Folder() + "work/";
    RecordingMessages messages;

    void SetUp() override
    {
        std::filesystem::create_directories(programFolder);
        std::filesystem::create_directories(workingFolder);
        platform::SetProgramPathsForTesting({programFolder, workingFolder, "wartungskonsole"});
        InitSettingsStore();
        SetSettingsMessages(&messages);
    }

    void TearDown() override
    {
        try {
            CloseSettings();
        } catch (...) {
        }
        SetSettingsMessages(nullptr);
    }

    void writeProgramFile(const std::string &relative, const std::string &bytes)
    {
        root.Write("prog/" + relative, bytes);
    }
    void writeWorkingFile(const std::string &relative, const std::string &bytes)
    {
        root.Write("work/" + relative, bytes);
    }
    std::string programFile(const std::string &relative) { return root.Read("prog/" + relative); }
    std::string workingFile(const std::string &relative) { return root.Read("work/" + relative); }

    // The two files of an installed program, both in the program folder.
    void installBoth(const std::string &shared = "[INI-DATEI]\nGlobal=.\n",
                     const std::string &program = "[System]\nDatumsformatDeutschErzwingen=False\n")
    {
        writeWorkingFile("Setting.Ini", shared);
        writeWorkingFile("wartungskonsole.ini", program);
    }
};
