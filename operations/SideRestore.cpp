#include "operations/SideRestore.h"

#include "operations/DatabaseNames.h"
#include "operations/LocalServer.h"
#include "operations/ToolCommands.h"
#include "platform/FileAccess.h"
#include "platform/FileReplace.h"
#include "platform/FileSwap.h"
#include "platform/Writeback.h"
#include "runs/RunRecord.h"
#include "server/DatabaseProbe.h"
#include "server/FirebirdError.h"
#include "server/FirebirdLibrary.h"

#include <filesystem>
#include <future>
#include <system_error>

namespace {

const char *const kSideMark = "wiederherstellung";

std::string folderOf(const std::string &path)
{
    const std::string folder = FolderPart(path);
    return folder.empty() ? std::string("./") : folder;
}

// A file of the database (itself, or the restore beside it) read the way users reach the
// database: on its route, through the local server where that opens it, the engine of this process
// otherwise. The server's way is also the quicker one: this process need not load an engine.
DatabaseHeader readAsUsersDo(const MaintenanceState &state, const std::string &database,
                             const std::string &path)
{
    return ReadDatabaseHeader(NameOnRoute(state, database, path), state.adminUser,
                              state.adminPassword);
}

// The file a local database name leads to through its links; the name itself for a remote one,
// or where the links lead nowhere (`error` then says why).
std::string fileBehindLinks(const std::string &database, bool local, std::string &error)
{
    std::string target;
    if (local && platform::FileBehindLinks(database, target, error))
        return target;
    return database;
}

} // namespace

SideRestore::SideRestore(MaintenanceContext &context, const std::string &database)
    : m_context(context),
      m_database(database),
      m_local(GetServerPrefix(database).empty()),
      m_path(fileBehindLinks(database, m_local, m_linkError)),
      m_file(m_path)
{
    m_side = platform::SideFileName(m_path, kSideMark, m_local);
    // Named in the run's record before it exists: a killed run's next run removes it.
    NoteRunFile(context.State(), m_side);
}

// The folder on this machine where the running server creates the restore beside the database,
// when the restore goes through it: the database's route leads through the local server, or its
// name is one of this machine's server. Empty otherwise (the engine of this process, another
// server's file, or an alias the server resolves).
std::string SideRestore::serverWritesIn() const
{
    std::string path = m_path;
    if (m_local) {
        if (RouteOf(m_context.State(), m_database).route != LocalRoute::eLocalServer)
            return {};
    } else {
        if (!ServerIsThisMachine(m_database))
            return {};
        path = m_database.substr(GetServerPrefix(m_database).size());
        if (path.find('/') == std::string::npos)
            return {};
    }
    return folderOf(path);
}

bool SideRestore::CheckRoom()
{
    if (const std::string folder = serverWritesIn();
        !folder.empty() && platform::UserSurelyCannotCreateFilesIn(folder, kServerUser)) {
        const std::string user = kServerUser;
        m_context.Messages().Add(
            "Die Wiederherstellung läuft über den Firebird-Server, und sein Benutzer " + user
            + " darf im Ordner " + folder
            + " keine Datei anlegen; dort entsteht sie neben der Datenbank. Abhilfe: dem Benutzer "
            + user + " das Schreiben im Ordner erlauben (etwa chgrp " + user + " " + folder
            + " und chmod g+rwx " + folder + "). Die Datenbank " + m_database
            + " wurde nicht verändert.");
        return false;
    }
    if (!m_local)
        return true;
    if (!m_linkError.empty()) {
        m_context.Messages().Add("Die Datenbank " + m_database
                                 + " ist ein symbolischer Link, der zu keiner Datei führt ("
                                 + m_linkError + "); sie wurde nicht verändert.");
        return false;
    }
    if (m_path != m_database) {
        const std::string refusal = platform::FolderRefusesNewFiles(folderOf(m_path));
        if (!refusal.empty()) {
            m_context.Messages().Add(
                "Die Datenbank " + m_database + " ist ein Link auf " + m_path + "; im Ordner "
                + folderOf(m_path) + " kann die Wiederherstellung nicht neben ihr entstehen ("
                + refusal + "). Die Datenbank " + m_database + " wurde nicht verändert.");
            return false;
        }
    }
    const std::int64_t needed = platform::FileSizeOf(m_path);
    const std::int64_t free = platform::FreeBytesInFolder(folderOf(m_path));
    if (needed < 0 || free < 0 || free >= needed)
        return true;
    m_context.Messages().Add(
        "Im Ordner " + folderOf(m_path)
        + " ist nicht genug Platz für eine zweite Kopie der Datenbank: benötigt "
        + std::to_string(needed) + " Bytes, frei " + std::to_string(free) + " Bytes. Die Datenbank "
        + m_database + " wurde nicht verändert.");
    return false;
}

SideRestore::Result SideRestore::Run(const RestoreStep &step)
{
    return m_local ? runLocal(step) : runRemote(step);
}

SideRestore::Result SideRestore::unchanged()
{
    m_context.Messages().Add("Die Datenbank " + m_database + " ist unverändert.");
    return Result::OriginalUnchanged;
}

// The restored database opens, reads its header and is online; its creation time tells it apart.
bool SideRestore::proveSide(std::string &creationTime)
{
    const MaintenanceState &state = m_context.State();
    if (m_local && ClientLibraryMissing()) {
        // Without the client library the restore's own proof stands, and the file must begin
        // with a database's header page.
        if (HasDatabaseHeaderPage(m_side))
            return true;
        m_context.Messages().Add("Die wiederhergestellte Datei " + m_side
                                 + " ist keine Datenbank.");
        return false;
    }
    try {
        const DatabaseHeader header
            = m_local ? readAsUsersDo(state, m_database, m_side)
                      : ReadDatabaseHeader(m_side, state.adminUser, state.adminPassword);
        if (header.shutdownMode == 0) {
            creationTime = header.creationTime;
            return true;
        }
        m_context.Messages().Add("Die wiederhergestellte Datenbank " + m_side
                                 + " ist nicht online.");
    } catch (const FirebirdError &error) {
        m_context.Messages().Add("Die wiederhergestellte Datenbank " + m_side
                                 + " lässt sich nicht öffnen: " + error.what());
    }
    return false;
}

// Users now reach the restored database at the database's path, and it is online.
bool SideRestore::proveServed(const std::string &creationTime)
{
    if (ClientLibraryMissing())
        return true; // nothing to read it with; the database was shut down before the exchange
    std::string reason;
    try {
        const DatabaseHeader header = readAsUsersDo(m_context.State(), m_database, m_database);
        if (header.creationTime == creationTime && header.shutdownMode == 0)
            return true;
        reason = "es antwortet eine andere Datenbank";
    } catch (const FirebirdError &error) {
        reason = error.what();
    }
    m_context.Messages().Add("Unter " + m_database
                             + " ist nach dem Austausch nicht die wiederhergestellte Datenbank zu "
                               "erreichen: "
                             + reason);
    return false;
}

void SideRestore::removeLocalSide()
{
    std::error_code error;
    std::filesystem::remove(m_side, error);
    if (error && std::filesystem::exists(m_side))
        m_context.Messages().Add("Die Datei " + m_side + " konnte nicht entfernt werden: "
                                 + platform::DescribeSystemError(error.value()));
    platform::SyncFolder(folderOf(m_side));
}

SideRestore::Result SideRestore::runLocal(const RestoreStep &step)
{
    MessagesList &messages = m_context.Messages();
    std::string creationTime;
    bool restored = false;
    {
        // The restored pages go to the disk while the restore still runs. On the database's route:
        // through the local server where that opens it, so that the server writes the new file.
        platform::BackgroundWriteback writeback(m_side);
        restored = step(NameOnRoute(m_context.State(), m_database, m_side));
    }
    if (!restored) {
        AppendToolOutput(m_context);
        removeLocalSide();
        return unchanged();
    }
    // With the database's owner, group and mode the local server may open the file for the check.
    m_file.KeepOwnership(m_context, m_side);
    // What is left of the content goes to the disk while the check reads it: the two overlap.
    std::future<bool> synced
        = std::async(std::launch::async, [side = m_side] { return platform::SyncFile(side); });
    const bool proven = proveSide(creationTime);
    synced.wait();
    if (!proven) {
        removeLocalSide();
        return unchanged();
    }

    std::string error;
    if (!m_file.Existed()) {
        if (platform::MoveFile(m_side, m_path, error))
            return Result::Replaced;
        messages.Add("Die wiederhergestellte Datenbank konnte nicht nach " + m_database
                     + " umbenannt werden: " + error);
        removeLocalSide();
        return unchanged();
    }
    if (!platform::ExchangeFiles(m_path, m_side, error)) {
        messages.Add("Die wiederhergestellte Datenbank konnte nicht an die Stelle von " + m_database
                     + " gesetzt werden: " + error);
        removeLocalSide();
        return unchanged();
    }
    // From here the side name holds the replaced database.
    if (!proveServed(creationTime)) {
        if (!platform::ExchangeFiles(m_path, m_side, error)) {
            messages.Add("Der Austausch ließ sich nicht zurücknehmen (" + error
                         + "); die bisherige Datenbank liegt unter " + m_side + ".");
            return Result::OriginalChanged;
        }
        removeLocalSide();
        return unchanged();
    }
    if (m_keepSuffix.empty()) {
        removeLocalSide();
    } else if (platform::MoveFile(m_side, m_path + m_keepSuffix, error)) {
        messages.Add("Die ersetzte Datenbank bleibt als " + m_path + m_keepSuffix + " erhalten.");
    } else {
        messages.Add("Die ersetzte Datenbank bleibt als " + m_side + " erhalten.");
    }
    return Result::Replaced;
}

void SideRestore::dropRemoteSide(bool failed)
{
    const MaintenanceState &state = m_context.State();
    try {
        DropDatabase(m_side, state.adminUser, state.adminPassword);
    } catch (const FirebirdError &error) {
        if (failed && IsMissingFile(error.what()))
            return; // the restore never made it
        m_context.Messages().Add((failed ? "Die unvollständige Wiederherstellung " : "Die Kopie ")
                                 + m_side + " konnte nicht entfernt werden: " + error.what());
    }
}

SideRestore::Result SideRestore::runRemote(const RestoreStep &step)
{
    if (ClientLibraryMissing()) {
        // Neither the check of the restored copy nor its removal could be done.
        m_context.Messages().Add(SharedFirebirdLibrary().LoadError());
        m_context.Messages().Add("Ohne die Firebird-Client-Bibliothek lässt sich eine "
                                 "Wiederherstellung auf dem Server nicht prüfen; "
                                 + m_database + " wird nicht ersetzt.");
        return unchanged();
    }
    std::string creationTime;
    if (!step(m_side)) {
        AppendToolOutput(m_context);
        dropRemoteSide(true);
        return unchanged();
    }
    if (!proveSide(creationTime)) {
        dropRemoteSide(true);
        return unchanged();
    }
    const MaintenanceState &state = m_context.State();
    bool replaced = step(m_database);
    if (!replaced) {
        AppendToolOutput(m_context);
    } else {
        try {
            replaced
                = ReadDatabaseHeader(m_database, state.adminUser, state.adminPassword).shutdownMode
                  == 0;
            if (!replaced)
                m_context.Messages().Add("Die wiederhergestellte Datenbank " + m_database
                                         + " ist nicht online.");
        } catch (const FirebirdError &error) {
            m_context.Messages().Add("Die wiederhergestellte Datenbank " + m_database
                                     + " lässt sich nicht öffnen: " + error.what());
            replaced = false;
        }
    }
    if (!replaced) {
        m_context.Messages().Add("Die Wiederherstellung über " + m_database
                                 + " ist fehlgeschlagen; eine vollständige Kopie der Datenbank "
                                   "liegt unter "
                                 + m_side + ".");
        return Result::OriginalChanged;
    }
    dropRemoteSide(false);
    return Result::Replaced;
}
