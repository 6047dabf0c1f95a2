#include "operations/BackupSideFile.h"

#include "health/LocalServerStreams.h"
#include "operations/BackupProof.h"
#include "operations/DatabaseNames.h"
#include "platform/DurableRename.h"
#include "platform/FileModes.h"
#include "platform/FileOwnership.h"
#include "platform/FileSwap.h"
#include "platform/ListeningProcesses.h"
#include "platform/ProcessId.h"
#include "runs/RunRecord.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// A side name in the backup file's folder that no file has yet: the process id keeps runs apart,
// the number the backups of one run.
std::string freeSideName(const std::string &finalPath, const char *mark)
{
    static unsigned counter = 0;
    for (;;) {
        const std::string name = finalPath + mark + std::to_string(platform::CurrentProcessId())
                                 + "-" + std::to_string(++counter);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(name, error)))
            return name;
    }
}

// The replaced backup's owner, group and mode for its successor; the owner only where this user
// may give one (root), the mode in any case.
void takeOwnership(const std::string &sidePath, const platform::FileOwnership &old)
{
    if (!old.known || platform::ApplyFileOwnership(sidePath, old))
        return;
    platform::FileOwnership mine = platform::ReadFileOwnership(sidePath);
    if (!mine.known)
        return;
    mine.mode = old.mode;
    platform::ApplyFileOwnership(sidePath, mine);
}

// A file or link stands at the path that an exchange may put aside (never a folder).
bool exchangeable(const std::string &path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return fs::is_regular_file(status) || fs::is_symlink(status);
}

// The side file that this machine's server writes as its own user (a name with a server prefix) is
// made beforehand, empty and private, and given to that user: the service writes into it and keeps
// its mode. Where it cannot be given away (this user is neither root nor the server's), the service
// makes the file itself, and Commit makes it private once it is finished.
void prepareForLocalServer(const std::string &writeName, const std::string &sidePath,
                           bool localServerWrites)
{
    const auto port = LocalServerPort(writeName);
    if ((GetServerPrefix(writeName).empty() && !localServerWrites) || !port)
        return;
    const auto servers = platform::ProcessesListeningOn({*port});
    if (!servers.empty())
        platform::CreateToolFileFor(sidePath, servers.front().userId, servers.front().groupId);
}

} // namespace

BackupSideFile::BackupSideFile(const std::string &backupFile) : m_finalName(backupFile)
{
    const std::string prefix = GetServerPrefix(backupFile);
    if (!ServerIsThisMachine(backupFile)) {
        m_writeName = backupFile;
        return;
    }
    // A backup file that is a link gets its successor where the link leads, and stays a link.
    const std::string given = backupFile.substr(prefix.size());
    if (!platform::FileBehindLinks(given, m_finalPath, m_refusal)) {
        m_refusal
            = "die symbolischen Links von " + given + " führen zu keiner Datei (" + m_refusal + ")";
    } else if (m_finalPath != given) {
        const std::string folder = FolderPart(m_finalPath);
        const std::string refusal = platform::FolderRefusesNewFiles(folder);
        if (!refusal.empty())
            m_refusal = "sie ist ein Link auf " + m_finalPath + ", und im Ordner " + folder
                        + " kann keine neue Sicherung entstehen (" + refusal + ")";
    }
    if (!m_refusal.empty())
        m_finalPath = given;
    m_sidePath = freeSideName(m_finalPath, ".unfertig-");
    m_writeName = prefix + m_sidePath;
}

void BackupSideFile::PrepareForWriter(bool localServerWrites) const
{
    if (m_refusal.empty() && !WritesInPlace())
        prepareForLocalServer(m_writeName, m_sidePath, localServerWrites);
}

BackupSideFile::~BackupSideFile()
{
    if (!m_committed)
        Discard();
    if (m_oldRemoval.valid())
        m_oldRemoval.wait();
}

// The old backup keeps a second name, "<backup file>.ersetzt-<process id>-<number>", while the new
// one is renamed over it; that name is then removed in the background while the run goes on, which
// frees the old backup's blocks off the run's path. A run killed in between leaves the previous
// backup under that name, never under the side file's. Where the folder knows no hard links, the
// new backup is simply renamed over the old one.
bool BackupSideFile::putInPlace(std::string &reason)
{
    if (!exchangeable(m_finalPath))
        return platform::SyncAndRename(m_sidePath, m_finalPath, reason);
    const std::string replaced = freeSideName(m_finalPath, ".ersetzt-");
    std::error_code linkError;
    fs::create_hard_link(m_finalPath, replaced, linkError);
    if (linkError)
        return platform::SyncAndRename(m_sidePath, m_finalPath, reason);
    std::error_code ignored;
    if (!platform::SyncAndRename(m_sidePath, m_finalPath, reason)) {
        fs::remove(replaced, ignored);
        return false;
    }
    m_oldRemoval = std::async(std::launch::async, [replaced] {
        std::error_code failure;
        fs::remove(replaced, failure);
    });
    return true;
}

bool BackupSideFile::Commit(std::string &error)
{
    if (WritesInPlace())
        return true;
    std::error_code missing;
    if (!fs::is_regular_file(fs::symlink_status(m_sidePath, missing))) {
        error = "Die Sicherung " + m_sidePath + " ist nicht entstanden; " + m_finalName
                + " bleibt, wie sie war";
        Discard();
        return false;
    }
    // The file made beforehand for the server stays empty where the server wrote elsewhere (a
    // server that sees other folders under the same path, in a container, say): no backup.
    if (fs::file_size(m_sidePath, missing) == 0 && !missing) {
        error = "Die Sicherung " + m_sidePath + " ist leer geblieben; " + m_finalName
                + " bleibt, wie sie war";
        Discard();
        return false;
    }
    // The server's backup service writes with the server's own file mask; a backup holds every
    // row of the database, so it is made private here. The replaced backup's mode, where one
    // stood, still follows.
    std::string modeError;
    if (!platform::GiveToolFileMode(m_sidePath, modeError))
        m_modeWarning = "Die Sicherung " + m_finalName
                        + " lässt sich nicht nur für ihren Eigentümer lesbar machen (" + modeError
                        + "); andere Benutzer dieses Rechners können sie womöglich lesen.";
    takeOwnership(m_sidePath, platform::ReadFileOwnership(m_finalPath));
    std::string reason;
    if (!putInPlace(reason)) {
        error = "Die neue Sicherung " + m_sidePath + " konnte nicht an die Stelle von "
                + m_finalName + " treten (" + reason + "); die bisherige bleibt, wie sie war";
        Discard();
        return false;
    }
    m_committed = true;
    return true;
}

void BackupSideFile::Discard()
{
    if (WritesInPlace())
        return;
    std::error_code ignored;
    fs::remove(m_sidePath, ignored);
}

bool StartWriting(MaintenanceContext &context, const BackupSideFile &side, bool localServerWrites)
{
    if (!side.Refusal().empty()) {
        context.Messages().Add("Die Sicherung " + side.FinalName() + " wird nicht geschrieben: "
                               + side.Refusal() + "; die bisherige bleibt, wie sie war.");
        return false;
    }
    std::string error;
    if (!side.WritesInPlace()) {
        // Named in the run's record before it exists: a killed run's next run removes it.
        NoteRunFile(context.State(),
                    side.WriteName().substr(GetServerPrefix(side.WriteName()).size()));
        side.PrepareForWriter(localServerWrites);
        return true;
    }
    if (ForgetServiceBackup(context.State(), side.FinalName(), error))
        return true;
    context.Messages().Add("Die Sicherung " + side.FinalName()
                           + " wird nicht geschrieben: ihr Eintrag als vollständige Sicherung in "
                           + context.State().serviceBackupRecordFile + " lässt sich nicht löschen ("
                           + error + ").");
    return false;
}

bool PutBackupInPlace(MaintenanceContext &context, BackupSideFile &side, std::uint64_t serviceBytes)
{
    std::string error;
    if (side.Commit(error)) {
        if (!side.ModeWarning().empty())
            context.Messages().Add(side.ModeWarning());
        if (side.WritesInPlace())
            RecordServiceBackup(context.State(), side.FinalName(), serviceBytes);
        return true;
    }
    context.Messages().Add(error);
    return false;
}
