#pragma once

#include "cli/WartungCommand.h"

// aufraeumen: only cleans up what a killed run left at the databases.
const WartungCommand &CleanUpCommand();
