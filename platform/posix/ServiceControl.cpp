#include "platform/ServiceControl.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::vector<std::string> SystemdUnitFolders()
{
    return {"/etc/systemd/system/", "/lib/systemd/system/", "/usr/lib/systemd/system/"};
}

std::string FirebirdServiceUnit(const std::vector<std::string> &unitFolders)
{
    // Newer packagings first: the generic names, then the versioned units of Debian's packages.
    static const char *const units[]
        = {"firebird-superserver", "firebird", "firebird5.0", "firebird4.0", "firebird3.0"};
    for (const char *unit : units) {
        for (const std::string &folder : unitFolders) {
            std::error_code ignored;
            if (std::filesystem::exists(folder + unit + ".service", ignored))
                return unit;
        }
    }
    return "firebird";
}

std::string ServiceCommandLine(ServiceAction action, ServerService)
{
    // systemd knows no separate guardian: the unit runs the guardian, which runs the server.
    const char *verb = action == ServiceAction::Stop ? "stop" : "start";
    return std::string("systemctl --no-ask-password ") + verb + " "
           + FirebirdServiceUnit(SystemdUnitFolders());
}

} // namespace platform
