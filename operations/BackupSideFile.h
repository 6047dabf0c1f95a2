#pragma once

#include "runs/MaintenanceContext.h"

#include <cstdint>
#include <future>
#include <string>

// A backup that is written beside the backup file it replaces and takes that file's name only once
// the tool or service that wrote it ended cleanly. Until then the old backup stays byte for byte;
// a backup that fails leaves no side file behind.
//
// The side file lies in the backup file's own folder (one file system, so the rename is one step)
// and is named after it: <backup file>.unfertig-<process id>-<number>, a name no other run uses.
// A backup file on another machine (a name with the prefix of another server, written there by
// that server's service manager) cannot be renamed from here: it is written where it stands.
// A backup file on this machine that is a symbolic link (to a network share, say) is replaced where
// the link leads: the side file lies beside that file and is renamed over it, and the link stays.
// A side file that this machine's server writes is made private before the server writes it.
class BackupSideFile
{
public:
    // backupFile as the operation forms it: a path on this machine, or with the prefix of the
    // database's server ("localhost:/srv/db/kunde.Bak", "srv01:C:\Daten\kunde.Bak").
    explicit BackupSideFile(const std::string &backupFile);
    // Removes the side file unless Commit put it in place.
    ~BackupSideFile();
    BackupSideFile(const BackupSideFile &) = delete;
    BackupSideFile &operator=(const BackupSideFile &) = delete;

    // The name the tool writes, in the form of backupFile (with its server prefix): the side
    // file's, or the backup file's own where it is written in place.
    const std::string &WriteName() const { return m_writeName; }
    // The backup file's name as given, which holds the backup after a successful Commit.
    const std::string &FinalName() const { return m_finalName; }
    // True for a backup file on another machine, written where it stands.
    bool WritesInPlace() const { return m_sidePath.empty(); }
    // Why nothing may be written, in German: the backup file is a link that leads to no file, or
    // to a folder that cannot take a new file; empty otherwise.
    const std::string &Refusal() const { return m_refusal; }

    // Puts the finished side file in place of the backup file: it gets the replaced file's owner,
    // group and mode where one stood (as far as this user may give them), its content reaches the
    // disk, and it is renamed over the backup file in one step (the old file is then removed in
    // the background; this object waits for that when it ends). False with a German
    // line in `error` when there is no side file, it is empty, or it could not be put in place; the
    // side file is then removed and the old backup is untouched. Writing in place there is nothing
    // to do. Before that, the side file gets the mode the tools give their files (no access for
    // group and others), also where the server's backup service wrote it as the server's user, who
    // stays its owner; where this user cannot change its mode, ModeWarning says so.
    bool Commit(std::string &error);
    // A German line when the new backup's mode could not be made private; empty otherwise.
    const std::string &ModeWarning() const { return m_modeWarning; }
    // Makes the side file ready for the tool or service that writes it: one that this machine's
    // server writes is made beforehand, empty, private and given to the server's user (the
    // service keeps the mode of a file it writes into); see StartWriting. localServerWrites says
    // that the local server writes a backup file named by its path here (the service of a
    // database whose route leads through the local server).
    void PrepareForWriter(bool localServerWrites = false) const;
    // Removes what the failed tool left of the side file.
    void Discard();

private:
    bool putInPlace(std::string &reason);

    std::string m_finalName; // as given
    std::string m_finalPath; // on this machine; empty when written in place
    std::string m_sidePath; // on this machine; empty when written in place
    std::string m_writeName;
    std::string m_refusal;
    std::string m_modeWarning;
    bool m_committed = false;
    std::future<void> m_oldRemoval; // the replaced backup's removal, waited for at the end
};

// Before the tool or service writes: a backup file whose links lead nowhere writable is refused
// (BackupSideFile::Refusal); the side file is named in the run's record (runs/RunRecord.h) and
// made ready for its writer (PrepareForWriter); a backup written in place on another server no
// longer counts as complete (operations/BackupProof.h), so that a failed or stopped write is never
// restored through the service. False, with a line saying why, when the record cannot be changed:
// nothing may be written then.
bool StartWriting(MaintenanceContext &context, const BackupSideFile &side,
                  bool localServerWrites = false);

// Commit with the reason, when it fails, added to the messages list. A backup written in place on
// another server is recorded as complete then, with the bytes the service reported (0: not said).
bool PutBackupInPlace(MaintenanceContext &context, BackupSideFile &side,
                      std::uint64_t serviceBytes = 0);
