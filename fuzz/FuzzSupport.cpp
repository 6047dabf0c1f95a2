#include "fuzz/FuzzSupport.h"

#include <filesystem>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace fuzzsupport {
namespace {

std::string makeScratchFolder()
{
    const std::filesystem::path base
        = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = (base / "wk-fuzz-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        Fail("mkdtemp", __FILE__, __LINE__);
    return std::string(name.data());
}

void removeScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

} // namespace

const std::string &ScratchFolder()
{
    // Never destroyed, so that the removal at exit can still use it.
    static const std::string *folder = [] {
        auto *made = new std::string(makeScratchFolder());
        std::atexit(removeScratchFolder);
        return made;
    }();
    return *folder;
}

} // namespace fuzzsupport
