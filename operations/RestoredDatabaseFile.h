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

    // Adds a line to the messages when the restored file could not get its old owner, group and
    // mode back; the restore itself stays as it ended.
    void KeepOwnership(MaintenanceContext &context) const;

private:
    std::string m_path; // empty for a remote name
    platform::FileOwnership m_before;
};
