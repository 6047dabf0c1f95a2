#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// Ends a rebuild or repair whose restore step failed, after the restore has said what became of
// the database. Names the backup file that holds the data; one in this machine's temporary folder
// (the isVersion7 flag off), which a reboot may clear, is first moved beside a database of this
// machine under a name that clashes with nothing. Where the database is unchanged, the last line
// says that it stays in the full shutdown the restore began with (operations/RestoreShutdown.h)
// and may be released with "Freigeben"; where it may have changed, it says not to release it.
// Returns false.
// With `broughtBack` (a stopped run brought the unchanged database back to the state it found, and
// said so) the line about the state is left out.
bool ReportFailedRestore(MaintenanceContext &context, const std::string &database,
                         const std::string &backupFile, bool databaseUnchanged,
                         bool broughtBack = false);

inline constexpr const char *kDoNotRelease
    = "Die Datenbank bleibt getrennt; sie darf erst nach einer erfolgreichen Wiederherstellung "
      "freigegeben werden";
