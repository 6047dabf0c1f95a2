#pragma once

#include "settings/DirectIniFile.h"
#include "settings/MemIniFile.h"
#include "settings/SettingsMessages.h"
#include "settings/WindowPlacement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The inside of the settings store, seen only by the store's own sources. The free functions of
// settings/SettingsStore.h and settings/WindowPlacement.h act on the one SettingsStore object of
// the process, which holds both settings files, the run flags and the window placement's layout
// lists, so the store and the placement share their state through it and nowhere else.

// Without a window system the boxes become lines on standard error.
class StandardErrorMessages : public SettingsMessages
{
public:
    void ShowWarning(const std::string &text) override;
    void ShowError(const std::string &text) override;
};

class SettingsStore
{
public:
    // The one store of the process.
    static SettingsStore &Instance();

    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // The steps and the search of settings/SettingsStore.h (InitSettingsStore, FinishSettingsStore,
    // OpenSettings, CloseSettings, FindSharedSettingsFile), with their contracts there. The search
    // adds the refusals of files other users may change to `refusals` when it is given.
    void Init();
    void Finish();
    bool Open();
    void Close();
    std::string FindSharedSettingsFile(std::vector<std::string> *refusals = nullptr);

    // The open files, or nullptr while one is not open; the typed value access takes them as they
    // are.
    IniFile *SharedFile() const { return m_shared.get(); }
    IniFile *ProgramFile() const { return m_program.get(); }
    // Full path of the program INI file while it is open, else empty.
    std::string ProgramFilePath() const;

    void SetMessages(SettingsMessages *messages) { m_messages = messages; }
    SettingsMessages &Messages();
    void SetProgramEnding(bool ending) { m_programEnding = ending; }
    void LookInWorkingFolderOnly() { m_workingFolderOnly = true; }

    // The window placement of settings/WindowPlacement.h, with its contracts there.
    void LoadLayoutLists();
    void SaveLayoutLists();
    void RestoreWindowPosition(PlaceableWindow &window) const;
    // Records the value under the window's form name while the lists exist.
    void RecordWindowPlace(const PlaceableWindow &window, const std::string &value);
    void DropLayoutLists();

private:
    // Entries "name=value" of one placement section; names compared ignoring letter case.
    using LayoutList = std::vector<std::string>;

    SettingsStore() = default;

    void ensureNames();
    void warnUnlessEnding(const std::string &text);
    void setUpLogging();
    void settleFormats();

    bool m_namesFixed = false;
    bool m_workingFolderOnly = false;
    std::string m_workingFolder;
    std::string m_programIniName;
    std::unique_ptr<MemIniFile> m_shared;
    std::unique_ptr<DirectIniFile> m_program;
    std::string m_programPath; // of the open program INI file
    bool m_loggingSetUp = false;
    bool m_formatsSettled = false;
    bool m_registered = false;
    bool m_programEnding = false;
    SettingsMessages *m_messages = nullptr;
    StandardErrorMessages m_standardError;

    // The layout lists exist from LoadLayoutLists to SaveLayoutLists or DropLayoutLists.
    std::optional<LayoutList> m_positions;
    std::optional<LayoutList> m_gridLayouts;
};
