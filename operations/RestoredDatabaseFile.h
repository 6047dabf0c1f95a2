#pragma once

#include "platform/FileOwnership.h"
#include "runs/MaintenanceContext.h"

#include <string>

// A database file on this machine that a restore replaces or creates. Made before the restore, it
// remembers the owner, group and mode of the file standing there; KeepOwnership then gives them to
// the restored file, or, where no file stood, the group of its folder. Run as root on a local path
// (as the embedded engine needs), a restore would otherwise leave the database to root, and the
// local server could no longer open it. Remote names are the server's own files and left alone.
class RestoredDatabaseFile
{
public:
    explicit RestoredDatabaseFile(const std::string &database);

    // True when a file stood at the database's path when this was made.
    bool Existed() const { return m_before.known; }

    // Gives the restored file at `restoredPath` (the database's own path, or the file written
    // beside it that is to take its place) what the database's file had. Adds a line to the
    // messages when it could not get the old owner, group and mode back; the restore itself stays
    // as it ended.
    void KeepOwnership(MaintenanceContext &context, const std::string &restoredPath) const;

private:
    std::string m_path; // empty for a remote name
    platform::FileOwnership m_before;
};
