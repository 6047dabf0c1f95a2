#pragma once

#include "server/FirebirdError.h"

#include <string>

// What Firebird answers most when a database cannot be used, told in German: one line that says
// what is wrong and what mends it, decided from the error codes of the status vector and the
// operating system's error numbers it carries, never from the English text. The tool's or
// server's own lines stay shown below it.
//
// The table lives in one place (FirebirdGuidance.cpp), first fitting row first: a refused login; a
// database shut down; a file that is not a database this server can read (another format or ODS
// version); a folder given as a database; a missing file; missing rights on the file or its folder;
// missing rights on the engine's lock folder; a database in use or locked by another engine; the
// server not reachable; a damaged database. The database names the subject of the line.

// The line for the error, or empty when no row fits.
std::string FirebirdGuidance(const FirebirdError &error, const std::string &database);

// Whether the error says that the database is in use or held by another engine (a lock conflict,
// an object in use, a file another engine opened).
bool SaysDatabaseLocked(const FirebirdError &error);

// The line for a check that ran and reported findings: the database has damaged pages or records.
std::string DamageFoundGuidance(const std::string &database);

// The lines of the rows that name no database or need no code of their own.
inline constexpr const char *kLoginGuidance
    = "Anmeldung am Firebird-Server abgelehnt: Benutzer oder Passwort in den Einstellungen "
      "(AdminUser/AdminPassword) prüfen";
