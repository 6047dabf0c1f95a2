#pragma once

#include <string>
#include <vector>

// The command lines that stop and start the database server's services. On Windows these are the
// "net" commands for the guardian and the server service; on Linux both are the Firebird server's
// systemd unit, stopped and started with systemctl.
namespace platform {

enum class ServiceAction { Stop, Start };
enum class ServerService { Guardian, Server };

std::string ServiceCommandLine(ServiceAction action, ServerService service);

// The Firebird server's systemd unit: the first of the known unit names whose ".service" file is in
// one of the folders, else "firebird".
std::string FirebirdServiceUnit(const std::vector<std::string> &unitFolders);
std::vector<std::string> SystemdUnitFolders();

} // namespace platform
