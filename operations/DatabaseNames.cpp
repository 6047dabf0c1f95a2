#include "operations/DatabaseNames.h"
#include "platform/TextRules.h"
#include "server/ServerPrefix.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char *kSeparators = "\\/:";

void removeFirst(std::string &text, const std::string &part)
{
    const size_t position = text.find(part);
    if (position != std::string::npos)
        text.erase(position, part.size());
}

std::string quoted(const std::string &name)
{
    return "\"" + name + "\" ";
}

} // namespace

std::string StripServerAndDrive(const std::string &database)
{
    const std::string name = database.substr(GetServerPrefix(database).size());
    const size_t lastColon = name.rfind(':');
    std::string rest = lastColon == std::string::npos ? name : name.substr(lastColon + 1);
    if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/'))
        rest.erase(0, 1);
    return rest;
}

bool GbakUsesService(const std::string &database, const std::string &backupFile, bool isVersion7)
{
    const std::string prefix = GetServerPrefix(database);
    return isVersion7 && !prefix.empty()
           && platform::EqualsIgnoringCase(prefix, GetServerPrefix(backupFile));
}

std::string BuildGbakFiles(const std::string &database, const std::string &backupFile,
                           bool backupDirection, bool isVersion7)
{
    std::string result;
    std::string databaseName = database;
    std::string backupName = backupFile;
    const std::string prefix = GetServerPrefix(database);
    // A local name never goes through the local service manager: gbak runs the embedded engine
    // itself then, and Firebird 3's gbak dies now and then on leaving after a local service run.
    // Without the switch the same engine does the same work in gbak's own process.
    if (GbakUsesService(database, backupFile, isVersion7)) {
        result = " -se " + ServiceManagerName(prefix) + " ";
        removeFirst(databaseName, prefix);
        removeFirst(backupName, prefix);
    }
    if (backupDirection)
        return result + quoted(databaseName) + quoted(backupName);
    return result + quoted(backupName) + quoted(databaseName);
}

std::string FileNamePart(const std::string &name)
{
    const size_t separator = name.find_last_of(kSeparators);
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::string FolderPart(const std::string &name)
{
    const size_t separator = name.find_last_of(kSeparators);
    return separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
}

std::string ReplaceExtension(const std::string &name, const std::string &extension)
{
    const std::string folder = FolderPart(name);
    const std::string fileName = FileNamePart(name);
    const size_t dot = fileName.rfind('.');
    return folder + (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + extension;
}
