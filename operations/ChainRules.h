#pragma once

#include "operations/ChainManifest.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The rules of physical backup chains, as pure functions on what was read before: the chains'
// manifests, the rows of the database's RDB$BACKUP_HISTORY, and the verdicts on the files
// (operations/ChainFileCheck.h). Nothing here touches a file or the database.

// One row of RDB$BACKUP_HISTORY; the backup id orders them (a higher one is newer).
struct BackupHistoryRow
{
    std::int64_t backupId = 0;
    int level = 0;
    std::string guid;
    std::uint32_t scn = 0;
    std::string fileName; // as it was passed to nbackup
};

// One chain folder of the database in the backup folder, its manifest read or not.
struct ChainOnDisk
{
    std::string folder; // full path
    bool readable = false;
    std::string error; // why the manifest could not be read
    ChainManifest manifest;
};

// Sorts chains oldest first: by the folder's name, whose stamp is the chain's start
// (ChainFolderName), so that a chain whose manifest cannot be read has its place too.
void SortChainsOldestFirst(std::vector<ChainOnDisk> &chains);

// What a look at one file of a chain found.
struct ChainFileVerdict
{
    enum Kind {
        eFine, // there, its size, header (and checksum, where it was computed) as recorded
        eMissing, // not there
        eChanged, // there, but size, header or checksum differ from the manifest
        eUnreadable, // there, but it or its header cannot be read
    };
    Kind kind = eFine;
    std::string reason; // German, for every kind but eFine
};
using ChainFileLook
    = std::function<ChainFileVerdict(const ChainOnDisk &chain, const ChainFile &file)>;

// Whether a level may be taken now. Level 0 always may (the state of the database is checked
// elsewhere). Level N > 0 may when the newest level N-1 in the history is newer than every lower
// level there, is a file of the newest chain (the last one after SortChainsOldestFirst), and that
// file is fine by the look; then `chain` is that chain's index and `parent` the file's index in its
// manifest. Otherwise `refusal` holds the German line that says why and that --stufe 0 starts a
// new chain.
struct LevelDecision
{
    bool allowed = false;
    std::string refusal;
    std::optional<std::size_t> chain;
    std::optional<std::size_t> parent;
};
LevelDecision DecideLevel(int level, const std::string &database,
                          const std::vector<ChainOnDisk> &chainsOldestFirst,
                          const std::vector<BackupHistoryRow> &history, const ChainFileLook &look);
inline constexpr int kHighestChainLevel = 99;

// Rotation by chains: keeps the newest `keep` complete chains (every file fine by the look) and
// everything newer than the oldest of them; deletes older chains as a whole, except one holding a
// file that the history's next increment needs (the newest history row of a level when no lower
// level was taken after it: what DecideLevel lets the next level build on). Deletes
// nothing when any manifest cannot be read or any file is eUnreadable (`refusal` says which), and
// nothing when fewer than `keep` chains are complete. `keep` below 1 is refused.
struct RotationPlan
{
    bool ok = false;
    std::string refusal;
    std::vector<std::string> deleteFolders; // oldest first
};
RotationPlan PlanRotation(const std::vector<ChainOnDisk> &chainsOldestFirst, int keep,
                          const std::vector<BackupHistoryRow> &history, const ChainFileLook &look);

// A point a database can be restored to: one file of a chain, and the files from its level 0 up to
// it.
struct RestorePoint
{
    std::size_t chain = 0;
    std::int64_t time = 0;
    int level = 0;
    std::vector<std::size_t> files; // indexes into the chain's manifest, level 0 first
    std::uint64_t bytes = 0; // of those files together
};

// Every point of the readable chains, oldest first (by time, then level).
std::vector<RestorePoint> RestorePoints(const std::vector<ChainOnDisk> &chains);

// A local time written "2026-12-18 14:30", "2026-12-18 14:30:00", "18.12.2026 14:30" or
// "18.12.2026 14:30:00" (blanks around it ignored), as seconds since 1970 UTC. None, with a German
// line in `error`, for anything else, a day that does not exist, or a time the local clock skips.
std::optional<std::int64_t> ParseRestoreTime(const std::string &text, std::string &error);

// The newest point, or the newest at or before `until`; none with a German line when there is
// none.
std::optional<RestorePoint> ChooseRestorePoint(const std::vector<ChainOnDisk> &chains,
                                               std::optional<std::int64_t> until,
                                               std::string &error);

// Whether the files of a point may be restored: each one fine by the look (which computes
// checksums for this), each increment's parent GUID that of the file before it, one page size.
// False with the German line of the first fault.
bool CheckRestorePoint(const std::vector<ChainOnDisk> &chains, const RestorePoint &point,
                       const ChainFileLook &look, std::string &error);
