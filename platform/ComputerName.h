#pragma once

#include <string>

namespace platform {

// The name of the local machine as the operating system reports it; empty when it gives none.
std::string LocalComputerName();

} // namespace platform
