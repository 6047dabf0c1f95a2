#include "settings/UpdaterRegistration.h"

#include "platform/FileReplace.h"
#include "platform/SystemFolders.h"
#include "platform/TextRules.h"
#include "settings/IniText.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace {

const char *const AccessFailedMessage
    = "Auf die MVU-Konfigurationsdatei konnte nicht zugegriffen werden.";
constexpr int OpenAttempts = 100;

// Index of the first line whose name before "=" equals `name` ignoring letter case.
std::optional<size_t> findEntry(const std::vector<platform::FileLine> &lines,
                                const std::string &name)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t separator = lines[i].text.find('=');
        if (separator != std::string::npos
            && platform::EqualsIgnoringCase(std::string_view(lines[i].text).substr(0, separator),
                                            name))
            return i;
    }
    return std::nullopt;
}

bool alreadyRegistered(const std::string &path, const std::string &name, const std::string &folder)
{
    if (!RegularFileExists(path))
        return false;
    std::string bytes;
    std::string ignored;
    if (!ReadWholeFile(path, bytes, ignored))
        return false;
    const auto lines = platform::SplitFileLines(bytes);
    const auto entry = findEntry(lines, name);
    return entry && lines[*entry].text.substr(lines[*entry].text.find('=') + 1) == folder;
}

// The file's lines with this program's entry set; every line ends with the file's line break.
std::string withEntry(const std::string &bytes, const std::string &name, const std::string &folder)
{
    auto lines = platform::SplitFileLines(bytes);
    const std::string lineBreak = platform::LineBreakOf(bytes);
    const std::string entry = name + "=" + folder;
    if (const auto index = findEntry(lines, name))
        lines[*index].text = entry;
    else
        lines.push_back({entry, ""});
    for (auto &line : lines)
        line.lineBreak = lineBreak;
    return platform::JoinFileLines(lines);
}

} // namespace

std::string UpdaterFilePath()
{
    const std::string folder = platform::SharedConfigurationFolder();
    return (folder.empty() ? std::string("/") : folder) + "MorvaneUpdates.ini";
}

std::unique_ptr<platform::LockedFile> OpenUpdaterFile(const std::string &path)
{
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        if (auto file = platform::LockedFile::TryOpen(path))
            return file;
    }
    return nullptr;
}

void RegisterWithUpdater(const std::string &programPath, SettingsMessages &messages)
{
    const std::string path = UpdaterFilePath();
    const std::filesystem::path program(programPath);
    const std::string name = program.filename().string();
    std::string folder = program.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    if (alreadyRegistered(path, name, folder))
        return;

    // The configuration folder of a fresh account may not exist yet.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);

    const auto file = OpenUpdaterFile(path);
    std::string bytes;
    std::string error;
    if (!file || !file->ReadAll(bytes)
        || !platform::ReplaceFileContents(path, withEntry(bytes, name, folder), error)) {
        messages.ShowError(AccessFailedMessage);
    }
}
