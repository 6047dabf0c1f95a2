#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// What every fuzz target shares: a check that stops the run with a message (libFuzzer then keeps
// the input that broke it), and a private scratch folder for targets that need real files.
namespace fuzzsupport {

[[noreturn]] inline void Fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

// A folder of its own for this process, on a memory file system where there is one; removed when
// the process ends normally.
const std::string &ScratchFolder();

} // namespace fuzzsupport

#define FUZZ_CHECK(condition)                                    \
    do {                                                         \
        if (!(condition))                                        \
            ::fuzzsupport::Fail(#condition, __FILE__, __LINE__); \
    } while (false)
