#pragma once

#include "runs/MaintenanceContext.h"

#include <string>

// Before any tool runs, a database name of this machine (a path, or one through this machine's
// server such as "localhost:/srv/fb/kunde.fdb") is looked at on the disk, so that an obvious slip
// ends in one German line and not in the tool's English:
// - a name that ends in a folder separator, or a folder: "… ist ein Ordner, keine Datenbankdatei";
// - no file of that name (where the step needs one; a link that leads nowhere is left to the step,
//   which names the link): "Die Datenbankdatei … gibt es nicht";
// - a file this process can read that does not begin with a Firebird header page (a text file, an
//   empty file): "… ist keine Firebird-Datenbank".
// Each line ends in "; nichts wurde verändert" and the operation runs nothing and fails. Names of
// another server, aliases without a folder, and files this process may not read (the server may)
// pass: the server's answer decides there.
enum class AbsentDatabase {
    eRefused, // the step works on an existing database
    eAllowed, // the step creates it (a restore into a new file)
};
bool RefuseUnusableDatabaseFile(MaintenanceContext &context, const std::string &database,
                                AbsentDatabase absent = AbsentDatabase::eRefused);

// Whether the file at the path begins with a Firebird header page; false where it cannot be read.
bool IsFirebirdDatabaseFile(const std::string &path);
