#include "server/InstallationDiscovery.h"

#include "platform/ProgramPaths.h"

#include <filesystem>
#include <system_error>

namespace {

bool endsInSeparator(const std::string &text)
{
    return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

std::string withSeparator(std::string folder)
{
    if (!endsInSeparator(folder))
        folder += platform::NativeSeparator();
    return folder;
}

bool fileExists(const std::string &path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

// "bin\gbak.exe" on Windows, "bin/gbak" elsewhere.
std::string toolBelowRoot()
{
    const char separator = platform::NativeSeparator();
    return std::string("bin") + separator + (separator == '\\' ? "gbak.exe" : "gbak");
}

// A folder below a root, from its parts, with the native separator and a trailing one.
std::string folderBelow(const std::string &root, std::initializer_list<const char *> parts)
{
    std::string folder = withSeparator(root);
    for (const char *part : parts)
        folder += std::string(part) + platform::NativeSeparator();
    return folder;
}

struct RegistryEntry
{
    const char *key;
    const char *valueName;
};

constexpr RegistryEntry kRegistryEntries[] = {
    {"Borland\\InterBase\\Servers", "RootDirectory"},
    {"Borland\\InterBase\\CurrentVersion", "RootDirectory"},
    {"InterBase Corp\\InterBase\\CurrentVersion", "RootDirectory"},
    {"FirebirdSQL\\Firebird\\CurrentVersion", "RootDirectory"},
    {"Firebird Project\\Firebird Server\\Instances", "DefaultInstance"},
    {"Embarcadero\\InterBase\\Servers\\gds_db", "RootDirectory"},
};

std::string programFilesFolder(const Registry &registry, const WindowsSearchPlaces &places)
{
    std::string folder
        = registry.ReadText("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    if (folder.empty())
        folder = places.defaultProgramFiles;
    return withSeparator(folder);
}

} // namespace

std::string GbakInFolder(const std::string &folder)
{
    const std::string candidate = withSeparator(folder) + toolBelowRoot();
    return fileExists(candidate) ? candidate : std::string();
}

std::string GbakFromRegistry(const Registry &registry, const std::string &key,
                             const std::string &valueName)
{
    const std::string root = registry.ReadText("SOFTWARE\\" + key, valueName);
    if (root.empty())
        return {};
    return GbakInFolder(root);
}

std::string FindGbakExe(const Registry &registry, const WindowsSearchPlaces &places)
{
    for (const RegistryEntry &entry : kRegistryEntries) {
        std::string found = GbakFromRegistry(registry, entry.key, entry.valueName);
        if (!found.empty())
            return found;
    }
    std::string found = GbakInFolder(places.systemDrive);
    if (!found.empty())
        return found;

    // The program files folder is asked for only now: most installations are found above.
    const std::string programFiles = programFilesFolder(registry, places);
    const std::vector<std::string> defaultFolders = {
        folderBelow(programFiles, {"Borland", "InterBase"}),
        folderBelow(programFiles, {"CodeGear", "InterBase"}),
        folderBelow(programFiles, {"Embarcadero", "InterBase"}),
        folderBelow(places.systemDrive, {"CodeGear", "InterBase"}),
        folderBelow(places.systemDrive, {"Quillon", "CodeGear", "InterBase"}),
        folderBelow(places.systemDrive, {"Quillon", "InterBase"}),
        folderBelow(places.systemDrive, {"Quillon", "Embarcadero", "InterBase"}),
    };
    found = FindGbakInFolders(defaultFolders);
    return fileExists(found) ? found : std::string();
}

std::string FindGbakInFolders(const std::vector<std::string> &folders)
{
    for (const std::string &folder : folders) {
        std::string found = GbakInFolder(folder);
        if (!found.empty())
            return found;
    }
    return {};
}

std::vector<std::string> PosixInstallationFolders(const char *firebirdVariable)
{
    std::vector<std::string> folders;
    if (firebirdVariable && *firebirdVariable)
        folders.push_back(firebirdVariable);
    for (const char *folder :
         {"/opt/firebird/", "/usr/local/firebird/", "/opt/interbase/", "/usr/"})
        folders.push_back(folder);
    return folders;
}

std::string FolderOf(const std::string &path)
{
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}
