#pragma once

#include "cli/WartungCommand.h"

// The per-database actions of the table (operations/DatabaseActions.h), one command each: the
// row's command word runs the row's operation on each database.
const WartungCommand &DatabaseActionCommand();
