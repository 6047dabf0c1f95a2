#include "server/ServerNames.h"

#include "platform/ComputerName.h"
#include "platform/TextRules.h"
#include "server/ServerPrefix.h"

#include <filesystem>
#include <system_error>

namespace {

const char *const kLocalServer = "localhost:";

std::string absolutePath(const std::string &path)
{
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? path : absolute.lexically_normal().string();
}

bool exists(const std::string &path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

} // namespace

std::string GetServerPrefix(const std::string &database)
{
    return ServerPrefixOf(database);
}

bool ServerIsThisMachine(const std::string &database)
{
    const std::string prefix = GetServerPrefix(database);
    if (prefix.empty())
        return true;
    const std::string server = platform::AsciiLowerText(ServerHostOf(prefix));
    return server.empty() || server == "localhost" || server == "127.0.0.1" || server == "::1"
           || server == platform::AsciiLowerText(platform::LocalComputerName());
}

std::string ThroughLocalServer(const std::string &database)
{
    if (database.empty() || !ServerPrefixOf(database).empty())
        return database;
    // A name with a colon that is not a server's (a drive, "xnet://...") is left to the client.
    if (database.find(':') != std::string::npos)
        return database;
    const bool alias = database.find('/') == std::string::npos && !exists(database);
    if (alias)
        return kLocalServer + database;
    return kLocalServer + absolutePath(database);
}
