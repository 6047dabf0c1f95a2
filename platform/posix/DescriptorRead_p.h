#pragma once

#include <cerrno>
#include <string>

#include <unistd.h>

namespace platform {

// Reads from the descriptor's place to the end of its file into `bytes` (emptied first); false on
// a read error. An interrupted read is tried again.
inline bool ReadToEnd(int descriptor, std::string &bytes)
{
    bytes.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace platform
