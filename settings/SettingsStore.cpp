#include "settings/SettingsStore.h"

#include "platform/FileTrust.h"
#include "platform/FormatSettings.h"
#include "platform/ProgramPaths.h"
#include "settings/DirectIniFile.h"
#include "settings/IniText.h"
#include "settings/IniValues.h"
#include "settings/Logging.h"
#include "settings/MemIniFile.h"
#include "settings/UpdaterRegistration.h"
#include "settings/WindowPlacement.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

const char *const SharedSettingsFileName = "Setting.Ini";

// Without a window system the boxes become lines on standard error.
class StandardErrorMessages : public SettingsMessages
{
public:
    void showWarning(const std::string &text) override { std::cerr << "Warnung: " << text << '\n'; }
    void showError(const std::string &text) override { std::cerr << "Fehler: " << text << '\n'; }
};

struct StoreState
{
    bool namesFixed = false;
    std::string workingFolder;
    std::string programIniName;
    std::unique_ptr<MemIniFile> shared;
    std::unique_ptr<DirectIniFile> program;
    std::string programPath; // of the open program INI file
    bool loggingSetUp = false;
    bool formatsSettled = false;
    bool registered = false;
    bool programEnding = false;
    SettingsMessages *messages = nullptr;
};

StoreState &store()
{
    static StoreState state;
    return state;
}

std::string withTrailingSeparator(std::string folder)
{
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += platform::NativeSeparator();
    return folder;
}

// The names the start-up step fixes; taken now when it has not run (or the end step forgot them).
void ensureNames()
{
    auto &state = store();
    if (state.namesFixed)
        return;
    const auto &paths = platform::CurrentProgramPaths();
    state.programIniName = paths.executableName + ".ini";
    state.workingFolder = withTrailingSeparator(paths.workingFolder);
    state.namesFixed = true;
}

std::string programFolder()
{
    return platform::CurrentProgramPaths().programFolder;
}

// The refusal of a settings file that other users may change, or the empty text when it may be
// used.
std::string refusalOf(const std::string &path)
{
    const std::string reason = platform::SettingsFileDistrust(path);
    return reason.empty()
               ? reason
               : "Die Einstellungsdatei " + path + " wird nicht verwendet: " + reason + ".";
}

// A settings file that exists and may be used; the refusal of one that may not is added to
// `refusals` (when given) and the file counts as missing.
bool usable(const std::string &path, std::vector<std::string> *refusals)
{
    if (!initext::RegularFileExists(path))
        return false;
    const std::string refusal = refusalOf(path);
    if (refusal.empty())
        return true;
    if (refusals)
        refusals->push_back(refusal);
    return false;
}

// The settings file in one folder: the exact name, else the first name that matches ignoring case.
std::string sharedSettingsFileIn(const std::string &folder, std::vector<std::string> *refusals)
{
    if (usable(folder + SharedSettingsFileName, refusals))
        return folder + SharedSettingsFileName;
    std::vector<std::string> matches;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name != SharedSettingsFileName
            && initext::EqualsIgnoringCase(name, SharedSettingsFileName)
            && initext::RegularFileExists(entry.path().string()))
            matches.push_back(name);
    }
    std::sort(matches.begin(), matches.end());
    for (const std::string &name : matches) {
        if (usable(folder + name, refusals))
            return folder + name;
    }
    return {};
}

// The search of FindSharedSettingsFile, telling which files it refused on the way.
std::string findSharedSettingsFile(std::vector<std::string> *refusals)
{
    ensureNames();
    std::string path = sharedSettingsFileIn(store().workingFolder, refusals);
    if (path.empty())
        path = sharedSettingsFileIn(programFolder(), refusals);
    return path;
}

void warnUnlessEnding(const std::string &text)
{
    if (!store().programEnding)
        CurrentSettingsMessages().showWarning(text);
}

IniErrorCallback errorCallback()
{
    return ShowSettingsError;
}

void setUpLogging()
{
    if (!ReadSharedBool("CodeSite", "EinstellungenSetzen", false))
        return;
    auto &facility = LogFacility::instance();
    const auto &paths = platform::CurrentProgramPaths();
    facility.setEnabled(ReadSharedBool("CodeSite", "Aktiv", false));
    facility.setViewerActive(ReadSharedBool("CodeSite", "LiveViewer", false));
    facility.setLogFileActive(ReadSharedBool("CodeSite", "LogFile", true));
    facility.setLogFile(paths.programFolder, paths.executableName + ".csl");
    if (ReadSharedBool("CodeSite", "VerbindeÜberTPC", false))
        facility.connectToDispatcher();
    facility.logMessage("CodeSite Einstellungen überschrieben", facility.describeOutputs());
}

void settleFormats()
{
    if (ReadProgramBool("System", "DatumsformatDeutschErzwingen", false))
        platform::SetFormatSettings(platform::GermanFormatSettings());
}

} // namespace

void InitSettingsStore()
{
    auto &state = store();
    state.shared.reset();
    state.program.reset();
    state.loggingSetUp = false;
    state.formatsSettled = false;
    state.registered = false;
    state.programEnding = false;
    DropLayoutLists();
    state.namesFixed = false;
    ensureNames();
}

std::string FindSharedSettingsFile()
{
    return findSharedSettingsFile(nullptr);
}

bool OpenSettings()
{
    CloseSettings();
    ensureNames();
    auto &state = store();

    std::vector<std::string> refusals;
    const std::string sharedPath = findSharedSettingsFile(&refusals);
    for (const std::string &refusal : refusals)
        warnUnlessEnding(refusal);
    if (sharedPath.empty()) {
        warnUnlessEnding("Die Setting.Ini konnte nicht gefunden werden.");
        return false;
    }
    state.shared = std::make_unique<MemIniFile>(sharedPath);

    std::string folder = ReadSharedString("INI-DATEI", "Global", programFolder());
    if (folder == ".")
        folder = state.workingFolder;
    folder = withTrailingSeparator(folder);
    const std::string programPath = folder + state.programIniName;
    refusals.clear();
    const bool programUsable = usable(programPath, &refusals);
    for (const std::string &refusal : refusals)
        warnUnlessEnding(refusal);
    if (!programUsable) {
        CloseSettings();
        warnUnlessEnding("Die " + state.programIniName + " konnte nicht gefunden werden.");
        return false;
    }
    state.program = std::make_unique<DirectIniFile>(programPath);
    state.programPath = programPath;

    if (!state.loggingSetUp) {
        state.loggingSetUp = true;
        setUpLogging();
    }
    if (!state.formatsSettled) {
        state.formatsSettled = true;
        settleFormats();
    }
    return true;
}

void CloseSettings()
{
    auto &state = store();
    // Each object is forgotten even when its write-back fails; a failure with the program file
    // leaves the shared file for the next call.
    if (auto program = std::move(state.program))
        program->updateFile();
    if (auto shared = std::move(state.shared))
        shared->updateFile();
}

void FinishSettingsStore()
{
    ensureNames();
    auto &state = store();
    try {
        CloseSettings();
    } catch (const IniFileError &error) {
        // The program is ending; the user is told, and the registration still runs.
        ShowSettingsError(error.what());
    }
    DropLayoutLists();
    if (!state.registered) {
        state.registered = true;
        const auto &paths = platform::CurrentProgramPaths();
        RegisterWithUpdater(paths.programFolder + paths.executableName, CurrentSettingsMessages());
    }
    state.workingFolder.clear();
    state.programIniName.clear();
    state.namesFixed = false;
}

std::string ReadSharedString(const std::string &section, const std::string &key,
                             const std::string &defaultValue)
{
    return ReadIniString(store().shared.get(), errorCallback(), section, key, defaultValue);
}

bool ReadSharedBool(const std::string &section, const std::string &key, bool defaultValue)
{
    return ReadIniBool(store().shared.get(), errorCallback(), section, key, defaultValue);
}

void WriteSharedString(const std::string &section, const std::string &key, const std::string &value)
{
    WriteIniString(store().shared.get(), errorCallback(), section, key, value);
}

void ReadSharedSection(const std::string &section, std::vector<std::string> &list)
{
    ReadIniSection(store().shared.get(), errorCallback(), section, list);
}

void EraseSharedSection(const std::string &section)
{
    EraseIniSection(store().shared.get(), errorCallback(), section);
}

bool ReadProgramBool(const std::string &section, const std::string &key, bool defaultValue)
{
    return ReadIniBool(store().program.get(), errorCallback(), section, key, defaultValue);
}

void WriteProgramString(const std::string &section, const std::string &key,
                        const std::string &value)
{
    WriteIniString(store().program.get(), errorCallback(), section, key, value);
}

void ReadProgramSection(const std::string &section, std::vector<std::string> &list)
{
    ReadIniSection(store().program.get(), errorCallback(), section, list);
}

void EraseProgramSection(const std::string &section)
{
    EraseIniSection(store().program.get(), errorCallback(), section);
}

void ReplaceProgramSection(const std::string &section,
                           const std::vector<std::pair<std::string, std::string>> &entries)
{
    ReplaceIniSection(store().program.get(), errorCallback(), section, entries);
}

void ShowSettingsError(const std::string &message)
{
    CurrentSettingsMessages().showError(message);
}

void SetSettingsMessages(SettingsMessages *messages)
{
    store().messages = messages;
}

SettingsMessages &CurrentSettingsMessages()
{
    static StandardErrorMessages standardError;
    return store().messages ? *store().messages : standardError;
}

void SetProgramEnding(bool ending)
{
    store().programEnding = ending;
}

std::string OpenProgramIniFile()
{
    return store().program ? store().programPath : std::string();
}

bool IsSharedSettingsFileOpen()
{
    return store().shared != nullptr;
}
