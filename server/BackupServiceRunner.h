#pragma once

#include <string>
#include <vector>

// Backups and restores through the server's own backup service, with the server's verbose lines in
// the message window. Everything blocks until the service has finished.

// Result codes of RunBackupService.
enum BackupServiceResult {
    cServiceDone = 0, // the service ran to its end without error (a backup: proven, see below)
    cServiceUnreachable = 1, // the service manager could not be attached (or detached after a
                             // run without error): use gbak
    cServiceFailed = 2, // the service was attached but failed while starting or running, or its
                        // backup is not proven
};

// Where a database name sends the service: the server prefix as server/ServerPrefix.h reads it
// ("srv01:", "[::1]:", "inet://srv01/"; empty for the local service manager) and the database's
// path on that server.
struct ServiceTarget
{
    std::string serverPrefix;
    std::string databaseName;
};
ServiceTarget SplitServiceDatabaseName(const std::string &databaseName);

// The folder part of the database's path (up to its last "\", "/" or ":") followed by the backup
// file name: the backup lies beside the database on the server.
std::string ServiceBackupPath(const std::string &databasePath, const std::string &backupFileName);

// Backs the database up (isBackup) into, or restores it (replacing an existing file) from, the
// backup file name beside it. Never throws: the code says which phase failed and
// LastServiceError() holds the server's text.
int RunBackupService(const std::string &databaseName, const std::string &backupFileName,
                     bool isBackup, const std::string &user, const std::string &password);

// The same with the backup file's full path on the server, wherever it lies.
int RunBackupServiceWithPath(const std::string &databaseName, const std::string &backupPath,
                             bool isBackup, const std::string &user, const std::string &password);

// The message of the last error RunBackupService caught; successful runs leave it as it is.
const std::string &LastServiceError();

// The server's output lines of the last service run, as it handed them over.
const std::vector<std::string> &LastServiceLines();

// A verbose backup through the service is done only when its output proves it: no line is an
// error line (one that begins with "ERROR" or "Exiting before completion", after the tool's
// "gbak:"), and its last non-blank line is the tool's closing line, "gbak:closing file,
// committing, and finishing. <n> bytes written". Output that simply ends (a server that went away
// in the middle) proves nothing. RunBackupService gives code 2 for a backup that is not proven,
// with kServiceBackupUnproven as the last service error.
bool ServiceBackupProven(const std::vector<std::string> &lines);
inline constexpr const char *kServiceBackupClosing = "closing file, committing, and finishing";
inline constexpr const char *kServiceBackupUnproven
    = "Die Ausgabe des Sicherungsdienstes endet nicht mit seiner Schlusszeile; die Sicherung "
      "gilt nicht als vollständig";

// A restore through the service is proven in the same way: no error line, and the service's own
// closing line, "gbak:finishing, closing, and going home", among its lines. A service whose output
// merely ends (as it does when the backup file was cut off) has proven nothing.
bool ServiceRestoreProven(const std::vector<std::string> &lines);

// The text for a result code: German, or Italian for the language code "ITA" (any letter case).
// Code 2 carries the last service error; codes outside 1 to 6 give an empty text.
std::string ServiceMessageText(int code, const std::string &language);
