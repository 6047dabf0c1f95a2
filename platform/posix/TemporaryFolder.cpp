#include "platform/TemporaryFolder.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string SystemTemporaryFolder()
{
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error || folder.empty())
        return "/tmp/";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace platform
