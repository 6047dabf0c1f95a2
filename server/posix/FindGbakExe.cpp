#include "server/InstallationDiscovery.h"

#include <cstdlib>

// Linux has no registry: the installers of Firebird and the distribution packages use fixed
// folders.
std::string FindGbakExe()
{
    return FindGbakInFolders(PosixInstallationFolders(std::getenv("FIREBIRD")));
}
