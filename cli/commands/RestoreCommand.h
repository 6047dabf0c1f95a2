#pragma once

#include "cli/WartungCommand.h"

// wiederherstellen: restores the databases from their backups.
const WartungCommand &RestoreCommand();
