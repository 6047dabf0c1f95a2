#pragma once

#include <optional>
#include <string>

// Which database a backup file was made of, as gbak records it: every backup begins with a header
// record whose attributes name, among others, the database as it was given to gbak or to the
// service ("/srv/db/kunde.fdb", "localhost:/srv/db/kunde.fdb", "srv01:C:\Daten\kunde.gdb").

// The database name in the header of the backup file, or nothing when the file cannot be read or
// does not begin with a well-formed gbak header that names one.
std::optional<std::string> ReadBackupDatabaseName(const std::string &backupFile);

// Whether two names mean the same database: a name of this machine's server counts as its path
// ("localhost:/srv/db/kunde.fdb" is "/srv/db/kunde.fdb"), paths are compared after removing "."
// and ".." and, where both files exist here, by the file they lead to; names on other servers
// match when server (in any letter case) and path are the same.
bool SameDatabase(const std::string &first, const std::string &second);

// Whether the backup file was made of the database: false when its header cannot be read.
bool BackupIsOf(const std::string &backupFile, const std::string &database);
