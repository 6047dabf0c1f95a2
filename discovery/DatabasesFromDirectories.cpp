#include "discovery/DatabasesFromDirectories.h"

#include "discovery/DirectoryScanner.h"
#include "platform/ProgramPaths.h"

DirectoryInputs &LastAcceptedDirectoryInputs()
{
    static DirectoryInputs inputs;
    return inputs;
}

const std::vector<std::string> &DatabaseFilterChoices()
{
    static const std::vector<std::string> choices {"*.ib", "*.gdb", "*.bak"};
    return choices;
}

std::string ExtensionAfterFilterChoice(int choice, const std::string &extension)
{
    if (choice == 2 && extension.empty())
        return ".ib";
    if ((choice == 0 || choice == 1) && extension == ".ib")
        return {};
    return extension;
}

std::string ReplaceFileExtension(const std::string &path, const std::string &extension)
{
    const std::size_t nameStart = path.rfind(platform::NativeSeparator());
    const std::size_t dot = path.rfind('.');
    const bool hasExtension
        = dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

std::vector<std::string> DatabaseNamesFromDirectories(const std::string &baseFolder,
                                                      const std::string &filter,
                                                      const std::string &extension,
                                                      const std::string &serverName)
{
    std::string prefix = serverName;
    if (!prefix.empty() && prefix.back() != ':')
        prefix += ':';
    std::string base = baseFolder;
    if (base.empty() || base.back() != platform::NativeSeparator())
        base += platform::NativeSeparator();

    TextList relativePaths;
    ScanDirectoryTreeNames(relativePaths, base + filter, kFilesOnly, true);

    std::vector<std::string> names;
    names.reserve(relativePaths.size());
    for (const std::string &relativePath : relativePaths) {
        std::string name = base + relativePath;
        if (!extension.empty())
            name = ReplaceFileExtension(name, extension);
        names.push_back(prefix + name);
    }
    return names;
}
