#pragma once

#include "runs/MaintenanceContext.h"

// A maintenance context for suites of the run driver's own rules, whose operations stand in for
// the real ones: nothing answers for the local server, so no run asks it for a login.
class ContextWithoutLocalServer : public MaintenanceContext
{
public:
    using MaintenanceContext::MaintenanceContext;

    LocalServerLogin AskLocalServerLogin(std::vector<std::string> &) override
    {
        return LocalServerLogin::eNoServer;
    }
};
