#pragma once

#include "app/gui/TfmMain.h"
#include "platform/ProgramPaths.h"
#include "platform/TextRules.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTestSupport.h"
#include "support/RecordingUserInterface.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A program installed in prog/ and started in work/ of a fresh temporary folder, both settings
// files in the working folder, every message box recorded.
class MainWindowFixture : public ::testing::Test
{
protected:
    TempFolder root;
    std::string programFolder = root.Folder() + "prog/";
    std::string workingFolder = root.Folder() + "work/";
    RecordingMessages settingsMessages;
    RecordingUserInterface ui;

    void SetUp() override
    {
        std::filesystem::create_directories(programFolder);
        std::filesystem::create_directories(workingFolder);
        platform::SetProgramPathsForTesting({programFolder, workingFolder, "wartungskonsole"});
        InitSettingsStore();
        SetSettingsMessages(&settingsMessages);
        unsetenv("FIREBIRD");
    }

    void TearDown() override { SetSettingsMessages(nullptr); }

    // Both settings files; the shared one finds the program INI file in the working folder.
    void install(const std::string &shared, const std::string &program = "")
    {
        root.Write("work/Setting.Ini", "[INI-DATEI]\r\nGlobal=.\r\n" + shared);
        root.Write("work/wartungskonsole.ini", program);
    }

    std::unique_ptr<TfmMain> open() { return std::make_unique<TfmMain>(&ui); }

    std::string sharedFile() const { return root.Read("work/Setting.Ini"); }
    std::string programFile() const { return root.Read("work/wartungskonsole.ini"); }

    // The entry lines of one section of an INI text, in file order.
    static std::vector<std::string> SectionLines(const std::string &text,
                                                 const std::string &section)
    {
        std::vector<std::string> lines;
        bool inside = false;
        for (const std::string &line : platform::SplitLines(text)) {
            if (!line.empty() && line.front() == '[') {
                inside = line == "[" + section + "]";
                continue;
            }
            if (inside && !line.empty())
                lines.push_back(line);
        }
        return lines;
    }
};
