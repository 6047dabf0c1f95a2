#pragma once

#include "cli/WartungCommand.h"

// sichern: backs the databases up, with --behalten into stamped files that rotate.
const WartungCommand &BackupCommand();
