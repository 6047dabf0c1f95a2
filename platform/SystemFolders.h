#pragma once

#include <string>

namespace platform {

// The folder in which programs of the same vendor share their registration files, standing in for
// the Windows folder: $XDG_CONFIG_HOME when it is an absolute path, otherwise ~/.config. Ends in a
// separator; empty when the system names no such folder.
std::string SharedConfigurationFolder();

} // namespace platform
