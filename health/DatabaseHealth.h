#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the health look reads of one database and what it makes of it.

// The state MON$DATABASE reports: online, or shut down for all but the owner and SYSDBA (multi),
// for one of them (single), or for everyone (full).
enum class ShutdownMode { eOnline = 0, eMulti = 1, eSingle = 2, eFull = 3 };
// The nbackup state: normal, stalled (locked, changes go into the delta file), merge.
enum class BackupState { eNormal = 0, eStalled = 1, eMerge = 2 };

// Who holds the oldest active transaction.
struct TransactionOwner
{
    std::uint64_t transaction = 0;
    std::string user;
    std::string remoteAddress;
    std::string remoteProcess;
    std::string start; // "YYYY-MM-DD HH:MM:SS", the server's clock
    std::int64_t ageSeconds = 0; // by the server's clock
};

struct DatabaseFigures
{
    int pageSize = 0;
    int odsMajor = 0;
    int odsMinor = 0;
    std::uint64_t pages = 0; // allocated pages
    std::uint64_t nextTransaction = 0;
    std::uint64_t oldestTransaction = 0; // OIT
    std::uint64_t oldestActive = 0; // OAT
    std::uint64_t oldestSnapshot = 0; // OST
    std::uint64_t sweepInterval = 0;
    bool forcedWrites = true;
    bool readOnly = false;
    ShutdownMode shutdown = ShutdownMode::eOnline;
    BackupState backup = BackupState::eNormal;
    int otherAttachments = 0; // user attachments besides the reading's own
    std::optional<TransactionOwner> oldestActiveOwner;

    std::uint64_t SizeBytes() const { return pages * static_cast<std::uint64_t>(pageSize); }
    // Next − OAT, the transactions the oldest active one keeps from being cleaned up.
    std::uint64_t Gap() const;
    // OAT − OIT, garbage only a sweep collects.
    std::uint64_t SweepGap() const;
};

// A regular file that the server through which the database is reached holds on one of its
// standard descriptors. A restore through that server's service from a backup that ends too early
// makes its gbak ask for the next volume on standard output: into that file, at its beginning.
struct ServerStreamFile
{
    int descriptor = 1; // 0, 1 or 2
    std::string path; // as the system shows it
    bool isTheDatabase = false; // it is this database's own file
};

enum class HealthLevel { eOk = 0, eWarning = 1, eCritical = 2, eError = 3 };

// One database's health: its figures where they could be read, the verdict and its reasons.
struct DatabaseHealth
{
    std::string database; // the name as given
    // The name under which this machine's running server read it ("localhost:/data/k.fdb"); empty
    // where the reading did not go through that server.
    std::string served;
    std::optional<DatabaseFigures> figures;
    std::string error; // the server's message when the figures could not be read
    // Files on the standard descriptors of this machine's server that reaches the database
    // (LocalServerStreams); judged with the figures.
    std::vector<ServerStreamFile> serverStreamFiles;
    HealthLevel level = HealthLevel::eOk;
    std::vector<std::string> reasons; // German, most serious first
};

// "OK", "Warnung", "Kritisch", "Fehler".
const char *HealthLevelText(HealthLevel level);
// "online", "multi", "single", "full".
const char *ShutdownModeText(ShutdownMode mode);
// "normal", "gesperrt", "merge".
const char *BackupStateText(BackupState state);
// "12.0".
std::string OdsText(const DatabaseFigures &figures);
// "SYSDBA, 127.0.0.1, /usr/bin/isql-fb, 2026-12-16 10:00:00"; parts the server does not know are
// left out.
std::string OwnerText(const TransactionOwner &owner);
// The reasons joined by "; ".
std::string ReasonsText(const DatabaseHealth &health);
// The details of one database for the health window: verdict and reasons, the owner of the oldest
// active transaction, the other attachments, read-only and the nbackup state; one item a line.
std::string HealthDetailsText(const DatabaseHealth &health);
// "2 Std. 5 Min. 3 Sek.", "5 Min. 3 Sek.", "3 Sek."
std::string AgeText(std::int64_t seconds);
