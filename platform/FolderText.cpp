#include "platform/FolderText.h"

#include "platform/ProgramPaths.h"

void AddTrailingBackslash(std::string &folder)
{
    if (folder.size() >= 3 && folder.back() != '\\' && folder.back() != '/')
        folder += platform::NativeSeparator();
}
