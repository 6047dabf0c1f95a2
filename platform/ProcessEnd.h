#pragma once

#include <string>

namespace platform {

// True when a shared library whose file name begins with `fileNamePrefix` is mapped into this
// process (by the loader, or loaded later as a plug-in).
bool SharedLibraryLoaded(const std::string &fileNamePrefix);

// Ends this process at once with `status`: nothing registered to run at the end runs, no static
// object is destroyed, no stream is flushed (the caller flushes its own first). For a process
// whose work is done and whose libraries hold nothing that outlives it.
[[noreturn]] void EndProcessNow(int status);

} // namespace platform
