#include "settings/SettingsStore.h"

#include "platform/FileTrust.h"
#include "platform/FormatSettings.h"
#include "platform/ProgramPaths.h"
#include "platform/TextRules.h"
#include "settings/IniText.h"
#include "settings/IniValues.h"
#include "settings/Logging.h"
#include "settings/SettingsStore_p.h"
#include "settings/UpdaterRegistration.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace {

const char *const SharedSettingsFileName = "Setting.Ini";

std::string withTrailingSeparator(std::string folder)
{
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += platform::NativeSeparator();
    return folder;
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
    if (!RegularFileExists(path))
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
            && platform::EqualsIgnoringCase(name, SharedSettingsFileName)
            && RegularFileExists(entry.path().string()))
            matches.push_back(name);
    }
    std::sort(matches.begin(), matches.end());
    for (const std::string &name : matches) {
        if (usable(folder + name, refusals))
            return folder + name;
    }
    return {};
}

IniErrorCallback errorCallback()
{
    return ShowSettingsError;
}

SettingsStore &store()
{
    return SettingsStore::Instance();
}

std::string textOf(std::string_view text)
{
    return std::string(text);
}

bool readBool(IniFile *file, const SettingKey &key)
{
    return ReadIniBool(file, errorCallback(), textOf(key.section), textOf(key.key),
                       ParseIniBool(textOf(key.defaultText)));
}

IniFile *fileOf(SettingsFileKind kind)
{
    return kind == SettingsFileKind::eShared ? store().SharedFile() : store().ProgramFile();
}

} // namespace

void StandardErrorMessages::ShowWarning(const std::string &text)
{
    std::cerr << "Warnung: " << text << '\n';
}

void StandardErrorMessages::ShowError(const std::string &text)
{
    std::cerr << "Fehler: " << text << '\n';
}

SettingsStore &SettingsStore::Instance()
{
    static SettingsStore store;
    return store;
}

// The names the start-up step fixes; taken now when it has not run (or the end step forgot them).
void SettingsStore::ensureNames()
{
    if (m_namesFixed)
        return;
    const auto &paths = platform::CurrentProgramPaths();
    m_programIniName = paths.executableName + ".ini";
    m_workingFolder = withTrailingSeparator(paths.workingFolder);
    m_namesFixed = true;
}

void SettingsStore::warnUnlessEnding(const std::string &text)
{
    if (!m_programEnding)
        Messages().ShowWarning(text);
}

void SettingsStore::setUpLogging()
{
    const auto read = [this](const SettingKey &key) { return readBool(m_shared.get(), key); };
    if (!read(kLoggingOverrideKey))
        return;
    auto &facility = LogFacility::Instance();
    const auto &paths = platform::CurrentProgramPaths();
    facility.SetEnabled(read(kLoggingActiveKey));
    facility.SetViewerActive(read(kLoggingLiveViewerKey));
    facility.SetLogFileActive(read(kLoggingLogFileKey));
    facility.SetLogFile(paths.programFolder, paths.executableName + ".csl");
    if (read(kLoggingDispatcherKey))
        facility.ConnectToDispatcher();
    facility.LogMessage("CodeSite Einstellungen überschrieben", facility.DescribeOutputs());
}

void SettingsStore::settleFormats()
{
    if (readBool(m_program.get(), kGermanDateFormatKey))
        platform::SetFormatSettings(platform::GermanFormatSettings());
}

void SettingsStore::Init()
{
    m_shared.reset();
    m_program.reset();
    m_loggingSetUp = false;
    m_formatsSettled = false;
    m_registered = false;
    m_programEnding = false;
    m_workingFolderOnly = false;
    DropLayoutLists();
    m_namesFixed = false;
    ensureNames();
}

std::string SettingsStore::FindSharedSettingsFile(std::vector<std::string> *refusals)
{
    ensureNames();
    std::string path = sharedSettingsFileIn(m_workingFolder, refusals);
    if (path.empty() && !m_workingFolderOnly)
        path = sharedSettingsFileIn(programFolder(), refusals);
    return path;
}

bool SettingsStore::Open()
{
    Close();
    ensureNames();

    std::vector<std::string> refusals;
    const std::string sharedPath = FindSharedSettingsFile(&refusals);
    for (const std::string &refusal : refusals)
        warnUnlessEnding(refusal);
    if (sharedPath.empty()) {
        warnUnlessEnding("Die Setting.Ini konnte nicht gefunden werden.");
        return false;
    }
    m_shared = std::make_unique<MemIniFile>(sharedPath);

    std::string folder
        = ReadIniString(m_shared.get(), errorCallback(), textOf(kProgramIniFolderKey.section),
                        textOf(kProgramIniFolderKey.key), SettingDefaultOf(kProgramIniFolderKey));
    if (folder == ".")
        folder = m_workingFolder;
    folder = withTrailingSeparator(folder);
    const std::string programPath = folder + m_programIniName;
    refusals.clear();
    const bool programUsable = usable(programPath, &refusals);
    for (const std::string &refusal : refusals)
        warnUnlessEnding(refusal);
    if (!programUsable) {
        Close();
        warnUnlessEnding("Die " + m_programIniName + " konnte nicht gefunden werden.");
        return false;
    }
    m_program = std::make_unique<DirectIniFile>(programPath);
    m_programPath = programPath;

    if (!m_loggingSetUp) {
        m_loggingSetUp = true;
        setUpLogging();
    }
    if (!m_formatsSettled) {
        m_formatsSettled = true;
        settleFormats();
    }
    return true;
}

void SettingsStore::Close()
{
    // Each object is forgotten even when its write-back fails; a failure with the program file
    // leaves the shared file for the next call.
    if (auto program = std::move(m_program))
        program->UpdateFile();
    if (auto shared = std::move(m_shared))
        shared->UpdateFile();
}

void SettingsStore::Finish()
{
    ensureNames();
    try {
        Close();
    } catch (const IniFileError &error) {
        // The program is ending; the user is told, and the registration still runs.
        ShowSettingsError(error.what());
    }
    DropLayoutLists();
    if (!m_registered) {
        m_registered = true;
        const auto &paths = platform::CurrentProgramPaths();
        RegisterWithUpdater(paths.programFolder + paths.executableName, Messages());
    }
    m_workingFolder.clear();
    m_programIniName.clear();
    m_namesFixed = false;
}

std::string SettingsStore::ProgramFilePath() const
{
    return m_program ? m_programPath : std::string();
}

SettingsMessages &SettingsStore::Messages()
{
    return m_messages ? *m_messages : m_standardError;
}

void InitSettingsStore()
{
    store().Init();
}

void LookForSettingsInWorkingFolderOnly()
{
    store().LookInWorkingFolderOnly();
}

void FinishSettingsStore()
{
    store().Finish();
}

std::string FindSharedSettingsFile()
{
    return store().FindSharedSettingsFile();
}

bool OpenSettings()
{
    return store().Open();
}

void CloseSettings()
{
    store().Close();
}

std::string ReadSharedString(const std::string &section, const std::string &key,
                             const std::string &defaultValue)
{
    return ReadIniString(store().SharedFile(), errorCallback(), section, key, defaultValue);
}

bool ReadSharedBool(const std::string &section, const std::string &key, bool defaultValue)
{
    return ReadIniBool(store().SharedFile(), errorCallback(), section, key, defaultValue);
}

void WriteSharedString(const std::string &section, const std::string &key, const std::string &value)
{
    WriteIniString(store().SharedFile(), errorCallback(), section, key, value);
}

void ReadSharedSection(const std::string &section, std::vector<std::string> &list)
{
    ReadIniSection(store().SharedFile(), errorCallback(), section, list);
}

void EraseSharedSection(const std::string &section)
{
    EraseIniSection(store().SharedFile(), errorCallback(), section);
}

std::string ReadProgramString(const std::string &section, const std::string &key,
                              const std::string &defaultValue)
{
    return ReadIniString(store().ProgramFile(), errorCallback(), section, key, defaultValue);
}

bool ReadProgramBool(const std::string &section, const std::string &key, bool defaultValue)
{
    return ReadIniBool(store().ProgramFile(), errorCallback(), section, key, defaultValue);
}

void WriteProgramString(const std::string &section, const std::string &key,
                        const std::string &value)
{
    WriteIniString(store().ProgramFile(), errorCallback(), section, key, value);
}

void ReadProgramSection(const std::string &section, std::vector<std::string> &list)
{
    ReadIniSection(store().ProgramFile(), errorCallback(), section, list);
}

void EraseProgramSection(const std::string &section)
{
    EraseIniSection(store().ProgramFile(), errorCallback(), section);
}

void ReplaceProgramSection(const std::string &section,
                           const std::vector<std::pair<std::string, std::string>> &entries)
{
    ReplaceIniSection(store().ProgramFile(), errorCallback(), section, entries);
}

std::string SettingDefaultOf(const SettingKey &key)
{
    return key.rule == SettingDefault::eProgramFolder ? programFolder() : textOf(key.defaultText);
}

std::string ReadSetting(const SettingKey &key)
{
    return ReadIniString(fileOf(key.file), errorCallback(), textOf(key.section), textOf(key.key),
                         SettingDefaultOf(key));
}

bool ReadSettingBool(const SettingKey &key)
{
    return readBool(fileOf(key.file), key);
}

void WriteSetting(const SettingKey &key, const std::string &value)
{
    WriteIniString(fileOf(key.file), errorCallback(), textOf(key.section), textOf(key.key), value);
}

void ReadSettingSection(const SettingSection &section, std::vector<std::string> &list)
{
    ReadIniSection(fileOf(section.file), errorCallback(), textOf(section.section), list);
}

void EraseSettingSection(const SettingSection &section)
{
    EraseIniSection(fileOf(section.file), errorCallback(), textOf(section.section));
}

void ReplaceSettingSection(const SettingSection &section,
                           const std::vector<std::pair<std::string, std::string>> &entries)
{
    ReplaceIniSection(fileOf(section.file), errorCallback(), textOf(section.section), entries);
}

std::string ReadSettingEntry(const SettingSection &section, const std::string &key)
{
    return ReadIniString(fileOf(section.file), errorCallback(), textOf(section.section), key, "");
}

void WriteSettingEntry(const SettingSection &section, const std::string &key,
                       const std::string &value)
{
    WriteIniString(fileOf(section.file), errorCallback(), textOf(section.section), key, value);
}

void ShowSettingsError(const std::string &message)
{
    CurrentSettingsMessages().ShowError(message);
}

void SetSettingsMessages(SettingsMessages *messages)
{
    store().SetMessages(messages);
}

SettingsMessages &CurrentSettingsMessages()
{
    return store().Messages();
}

void SetProgramEnding(bool ending)
{
    store().SetProgramEnding(ending);
}

std::string OpenProgramIniFile()
{
    return store().ProgramFilePath();
}

bool IsSharedSettingsFileOpen()
{
    return store().SharedFile() != nullptr;
}
