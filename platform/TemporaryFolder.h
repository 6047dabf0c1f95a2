#pragma once

#include <string>

namespace platform {

// The system's folder for temporary files, ending in a separator; "/tmp/" when the system names
// none.
std::string SystemTemporaryFolder();

} // namespace platform
