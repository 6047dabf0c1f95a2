/*
 * Loads the machine with forked children that spin in the constructor's loop and never return from
 * it; the destructor kills and reaps them.
 */
#include "support/BusyProcessors.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

BusyProcessors::BusyProcessors()
{
    // hardware_concurrency may return 0 when the count is unknown; one child is then still tried.
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < processors; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (child > 0)
            m_children.push_back(child);
    }
}

BusyProcessors::~BusyProcessors()
{
    // All are killed before the first wait, so none keeps spinning meanwhile; waiting leaves no
    // zombies.
    for (const pid_t child : m_children)
        ::kill(child, SIGKILL);
    for (const pid_t child : m_children)
        ::waitpid(child, nullptr, 0);
}
