#include "platform/FolderText.h"

#include "platform/ProgramPaths.h"

namespace {

// A drive as Windows writes it ("C:"): a separator after it would name the drive's root folder
// instead of its current one.
bool isDriveLike(const std::string &folder)
{
    return folder.size() < 3 && folder.find(':') != std::string::npos;
}

} // namespace

void AddTrailingBackslash(std::string &folder)
{
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || isDriveLike(folder))
        return;
    folder += platform::NativeSeparator();
}
