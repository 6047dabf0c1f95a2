#pragma once

#include "cli/WartungCommand.h"

// log-zusammenfassung: the summary of the server's log, with --neu only of what it gained.
const WartungCommand &LogSummaryCommand();
