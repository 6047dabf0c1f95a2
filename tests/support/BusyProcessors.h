#pragma once

#include <sys/types.h>

#include <vector>

// Keeps every processor of the machine busy while it lives: one child process per processor spins
// until the object is destroyed. Timing faults that hide on an idle machine show under it.
class BusyProcessors
{
public:
    BusyProcessors();
    ~BusyProcessors();
    BusyProcessors(const BusyProcessors &) = delete;
    BusyProcessors &operator=(const BusyProcessors &) = delete;

    // How many spinning children run; zero when none could be started.
    std::size_t Count() const { return m_children.size(); }

private:
    std::vector<pid_t> m_children;
};
