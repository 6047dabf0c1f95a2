#pragma once

#include <memory>
#include <string>
#include <vector>

// Files in the machine-wide folder where runs of every user meet: the lock a run holds on a
// database and what it writes there about itself.
//
// The folder is the system's folder for lock files (/run/lock): it belongs to root, every user may
// create files in it, and its sticky bit lets only a file's owner (and root) remove or rename it.
// That is what makes it safe to share: nobody can remove or replace another user's file, and a
// name that another user took first is only ever opened, never followed and never written:
//
// - every file is opened with O_NOFOLLOW and O_CLOEXEC, and used only when it is a regular file
//   with one name (a link another user planted is refused, a hard link to a foreign file too);
// - a file of this process's user is opened for writing (created with mode 0644, so that others
//   can read whom they wait for); a file of another user, left by a run of that user that was
//   killed, is opened read-only: flock works on it all the same, and nothing is written into it;
// - a lock is a flock on the file, so it ends with the process however the process ends; the
//   holder removes its own file when it lets go (a file of another user stays, and only costs a
//   name); whoever takes the lock checks afterwards that the name still leads to the file it
//   locked, since a holder may have removed it meanwhile.
namespace platform {

// The machine-wide folder, ending in a separator: "/run/lock/", or where that is missing or not
// safe to share, "/var/lock/", then "/tmp/" (the reason of the first stays when none is).
std::string MachineRunFolder();

// The machine-wide folder for what runs record about themselves, which must outlive a reboot:
// "/var/tmp/" where it is safe to share, else MachineRunFolder().
std::string MachineRecordFolder();

// Why the folder must not be used for files that runs of several users share; empty when it may:
// it is a real folder (no link), belongs to root, and others may write in it only with the sticky
// bit set. The reason is German and names the folder.
std::string RunFolderDistrust(const std::string &folder);

class RunLockFile
{
public:
    enum class Result {
        eTaken, // the lock is held
        eBusy, // another process holds it
        eFailed, // the file cannot be used; see the error
    };

    // One attempt without waiting on the file at the path (in a folder RunFolderDistrust
    // accepted). On eFailed, `error` holds a German line naming the file.
    static Result TryTake(const std::string &path, std::unique_ptr<RunLockFile> &lock,
                          std::string &error);

    // Lets go of the lock; a file of this process's user is removed first.
    ~RunLockFile();
    RunLockFile(const RunLockFile &) = delete;
    RunLockFile &operator=(const RunLockFile &) = delete;

    // Replaces the file's content; false when the file is another user's (nothing is written) or
    // the write failed.
    bool Write(const std::string &bytes);

private:
    RunLockFile(int descriptor, std::string path, bool own)
        : m_descriptor(descriptor), m_path(std::move(path)), m_own(own)
    {
    }
    int m_descriptor;
    std::string m_path;
    bool m_own;
};

// The content of a file in the run folder, read without following a link and without taking a
// lock; false when it cannot be read. `owner`, where given, receives the file's user id.
bool ReadRunFile(const std::string &path, std::string &bytes, long *owner = nullptr);

// Whether a file whose user id is `owner` may tell this process what to do: it is this process's
// user's own or root's.
bool TrustedRunFileOwner(long owner);

// Writes a file of this user in the run folder through a temporary name and a rename, so that a
// reader sees the old or the new content; false when the name is another user's file or anything
// fails. The file gets mode 0644.
bool WriteRunFile(const std::string &path, const std::string &bytes);

// Removes a file of the run folder; false when it is still there.
bool RemoveRunFile(const std::string &path);

// The process that holds the whole-file lock (flock) on the file at the path, from the system's
// table of locks; 0 when none does or the table cannot be read.
long RunLockHolder(const std::string &path);

// The identity of the file at the path (not following a last link): "<device>:<inode>"; empty when
// there is none.
std::string FileIdentityOf(const std::string &path);

// Whether a process with this number runs on this machine now.
bool ProcessRuns(long processId);

// The arguments a running process was started with; empty when it has ended or cannot be read.
std::vector<std::string> ProcessArguments(long processId);

} // namespace platform
