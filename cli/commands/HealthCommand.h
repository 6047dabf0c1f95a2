#pragma once

#include "cli/WartungCommand.h"

// zustand: the health of the databases, with their history and metrics files.
const WartungCommand &HealthCommand();
