#pragma once

#include "operations/RestoredDatabaseFile.h"
#include "runs/MaintenanceContext.h"

#include <functional>
#include <string>

// A restore over an existing database that never destroys it before the new one is proven.
//
// On this machine the backup is restored into a file beside the database (same folder, so one file
// system; "<name>.wiederherstellung-<pid>-<n>"), checked (the step proved its work, the new
// database opens, reads its header and is online), given the old file's owner, group and mode,
// written to the disk, and only then exchanged with the database in one step. After the exchange
// the database is read again the way users reach it (through the local server when one answers)
// and must be the new one; otherwise the exchange is taken back. The replaced file is removed, or
// kept under a marked name. The caller has made sure that no engine holds the database open.
//
// A database that is a symbolic link is worked on through the file the link leads to: the side
// file lies beside that file, the exchange happens there, and the link stays a link that now leads
// to the restored database. Where that file's folder cannot take the side file, the restore is
// refused before anything changes.
//
// On another server (any name with a server prefix) the client cannot rename files: the backup is
// restored into the side name on the server first and checked; only then is it restored over the
// database from the same, now proven backup, and the side database is dropped through the client.
// Should that last restore fail, the side database stays as the complete copy and the messages
// name it.
class SideRestore
{
public:
    enum class Result {
        Replaced, // the database is the restored one
        OriginalUnchanged, // nothing of the database changed; any side file is gone
        OriginalChanged, // the database may have changed; the messages say where its data lies
    };

    // Restores into the given database name; true when the tool or service proved its work.
    // Otherwise the output lines hold its report.
    using RestoreStep = std::function<bool(const std::string &target)>;

    SideRestore(MaintenanceContext &context, const std::string &database);

    bool IsLocal() const { return m_local; }
    const std::string &SideName() const { return m_side; }

    // On this machine: false, with a line naming the bytes needed and free, when the database's
    // folder has no room for a second copy of the database file; for a database that is a link,
    // also with a line saying why, when its links lead nowhere or the folder of the file they lead
    // to cannot take a new file; where the restore goes through the local server (the database's
    // route, or a name of this machine's server), also when the server's user surely may not
    // create a file in the database's folder. Nothing is changed either way.
    bool CheckRoom();

    // The replaced database file is kept beside the database's file, under its name with the
    // suffix, instead of being removed (this machine).
    void KeepReplacedWithSuffix(const std::string &suffix) { m_keepSuffix = suffix; }

    Result Run(const RestoreStep &step);

private:
    std::string serverWritesIn() const;
    Result runLocal(const RestoreStep &step);
    Result runRemote(const RestoreStep &step);
    bool proveSide(std::string &creationTime);
    bool proveServed(const std::string &creationTime);
    void removeLocalSide();
    void dropRemoteSide(bool failed);
    Result unchanged();

    MaintenanceContext &m_context;
    std::string m_database;
    std::string m_side;
    std::string m_keepSuffix;
    bool m_local;
    std::string m_linkError; // why the database's links lead to no file; empty when they do
    std::string m_path; // the database's file on this machine, behind its links
    RestoredDatabaseFile m_file;
};
