#pragma once

#include <map>
#include <memory>
#include <string>

class MaintenanceContext;
namespace platform {
class RunLockFile;
}

// One run per database on this machine, across processes, users and both programs.
//
// Before its first step a run takes an exclusive lock named after the database's real file, and
// holds it until its last step. The name is a key: for a database of this machine its canonical
// path (links followed, "." and ".." resolved), also when it is named through this machine's
// server ("localhost:/data/kunde.fdb" is "/data/kunde.fdb"); for one on another server the server
// part in lower case and the path as written ("srv01:/data/kunde.fdb"). The lock is a file in the
// machine-wide run folder (platform/RunLockFile.h says why that folder is safe to share and how
// its files are opened), named "wartungskonsole-<hash of the key>-<file name>.sperre": the hash
// keeps names of any length and character apart, the file name lets an administrator see what is
// locked. Two keys with one hash only make their runs wait for each other.
//
// While it holds the lock the run writes into the file who it is (process, machine, program,
// command line), so that a second run can say whom it waits for; where the file is left from a
// killed run of another user, which this process may lock but not write, the holder is read from
// the system's table of locks instead.
class DatabaseRunLock
{
public:
    enum class Result {
        eTaken,
        eBusy, // another run holds it; `text` names that run
        eFailed, // the lock cannot be taken; `text` says why (German)
    };

    // One attempt without waiting, in the folder (empty: the machine-wide run folder).
    static Result TryTake(const std::string &folder, const std::string &database,
                          std::shared_ptr<DatabaseRunLock> &lock, std::string &text);

    // Removes the record (WriteRecord), then lets go of the lock.
    ~DatabaseRunLock();
    DatabaseRunLock(const DatabaseRunLock &) = delete;
    DatabaseRunLock &operator=(const DatabaseRunLock &) = delete;

    // Writes the record of what the run does (runs/RunRecord.h) under the lock's name with
    // kRunRecordSuffix, in the machine-wide folder for records that outlive a reboot
    // (platform::MachineRecordFolder; the given folder in place of both); it is removed when the
    // lock ends. False when it cannot be
    // written.
    bool WriteRecord(const std::string &bytes);
    const std::string &RecordPath() const { return m_recordPath; }
    // What WriteRecord last wrote; empty before.
    const std::string &Record() const { return m_record; }

private:
    DatabaseRunLock(std::unique_ptr<platform::RunLockFile> file, std::string recordPath);
    std::unique_ptr<platform::RunLockFile> m_file;
    std::string m_recordPath;
    bool m_recordWritten = false;
    std::string m_record;
};

// The lines "name=value" of a file in the run folder (a lock's or a record's), as a table.
std::map<std::string, std::string> RunFileFields(const std::string &bytes);
// The text as one value of such a file: line breaks become blanks.
std::string RunFileValue(std::string text);

// The key of a database name, as described above.
std::string RunKeyOf(const std::string &database);

// The path of a run folder's file about the key: the folder (empty: the machine-wide one) +
// "wartungskonsole-<hash>-<file name>" + suffix (".sperre" for the lock).
std::string RunFilePath(const std::string &folder, const std::string &key,
                        const std::string &suffix);

// This process as a run describes itself: "Prozess 4711 auf host01 (wartung neuaufbau /x.fdb)".
std::string ThisRunDescription();

// Takes the lock on the named file for the run in progress and keeps it in the context's state
// until the run driver lets go after the operation. `subject` names the file in the messages
// ("Die Datenbank /x/kunde.fdb"). When another run holds it: with a wait time in the state
// (wartung --warten) a line says whom the run waits for, and the run waits up to that many seconds;
// without one, the user is asked whether to wait (until the other run ends or the run is
// cancelled). A run that does not get the lock adds one line naming the other run and gives
// false: the operation must not start.
bool TakeRunLock(MaintenanceContext &context, const std::string &name, const std::string &subject);

inline constexpr const char *kRunLockSuffix = ".sperre";
inline constexpr const char *kRunRecordSuffix = ".lauf";
