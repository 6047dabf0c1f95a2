#pragma once

#include <string>

// The mark that makes a temporary file a run writes its own: "<process id>-<n>", n counting the
// marks this process handed out. No other process running now, and no other run of this process,
// gets the same mark; a file left by a killed process whose number comes round again is only ever
// replaced by a run that writes it anew.
std::string NewRunFileTag();
