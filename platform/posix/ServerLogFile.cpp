#include "platform/ServerLogFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {
namespace {

bool isFile(const std::filesystem::path &path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

std::vector<std::string> packageLogs(const std::string &logFolder)
{
    std::vector<std::string> logs;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(logFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with("firebird") && name.ends_with(".log") && isFile(entry->path()))
            logs.push_back(entry->path().string());
    }
    std::sort(logs.begin(), logs.end());
    return logs;
}

} // namespace

std::string DefaultServerLogFile(const std::string &toolsFolder, const std::string &logFolder)
{
    const std::string rootLog = toolsFolder + "../firebird.log";
    if (isFile(rootLog))
        return rootLog;
    const std::vector<std::string> logs = packageLogs(logFolder);
    return logs.empty() ? rootLog : logs.front();
}

} // namespace platform
