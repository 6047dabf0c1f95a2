/*
 * Decides what a new level may build on, which chains can be deleted and which files a restore
 * needs, without touching the disk itself. It works on chains read beforehand, the database's
 * backup history and a callback that judges one file at a time. DecideLevel and PlanRotation need
 * the chains sorted oldest first, as they take the last one for the newest. Restore points are
 * built from the manifests, one is chosen by time, and its files are checked last; points refer to
 * chains by index, so the same unchanged list must be passed throughout.
 */
#include "operations/ChainRules.h"

#include "platform/TextRules.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <regex>
#include <set>

namespace {

// Fits every refusal for a level above 0, because level 0 is allowed whatever the history and the
// chains look like.
constexpr const char *kNewChainHint = "; mit --stufe 0 beginnt eine neue Kette";

// Goes by the highest backupId, so the order of the rows does not matter. The result points into
// history and is null if the level does not occur.
const BackupHistoryRow *newestOfLevel(const std::vector<BackupHistoryRow> &history, int level)
{
    const BackupHistoryRow *newest = nullptr;
    for (const BackupHistoryRow &row : history)
        if (row.level == level && (newest == nullptr || row.backupId > newest->backupId))
            newest = &row;
    return newest;
}

std::optional<std::size_t> fileWithGuid(const ChainManifest &manifest, const std::string &guid)
{
    for (std::size_t i = 0; i < manifest.files.size(); ++i)
        if (manifest.files[i].guid == guid)
            return i;
    return std::nullopt;
}

std::string pathOf(const ChainOnDisk &chain, const ChainFile &file)
{
    return chain.folder + "/" + file.name;
}

} // namespace

// The folders of one database in one backup folder differ only in their stamp, which starts with
// the year, so comparing the paths as text sorts them by stamp.
void SortChainsOldestFirst(std::vector<ChainOnDisk> &chains)
{
    std::stable_sort(chains.begin(), chains.end(),
                     [](const ChainOnDisk &left, const ChainOnDisk &right) {
                         return left.folder < right.folder;
                     });
}

// Each test rules out a way in which the new increment would build on something other than an
// intact file of the newest chain. The history tells which backup is the parent, the manifest
// whether it belongs to the chain, and look whether its file still fits.
LevelDecision DecideLevel(int level, const std::string &database,
                          const std::vector<ChainOnDisk> &chainsOldestFirst,
                          const std::vector<BackupHistoryRow> &history, const ChainFileLook &look)
{
    LevelDecision decision;
    if (level < 0 || level > kHighestChainLevel) {
        decision.refusal = "Die Stufe " + std::to_string(level)
                           + " gibt es nicht; erlaubt sind 0 bis "
                           + std::to_string(kHighestChainLevel);
        return decision;
    }
    if (level == 0) {
        // A level 0 builds on nothing, so an empty history or an unreadable chain does not stop
        // it; chain and parent keep their initial values.
        decision.allowed = true;
        return decision;
    }
    const std::string lower = std::to_string(level - 1);
    const std::string start
        = "Stufe " + std::to_string(level) + " von " + database + " ist nicht möglich: ";
    const auto refuse = [&decision, &start](const std::string &reason) {
        decision.refusal = start + reason + kNewChainHint;
        return decision;
    };
    if (history.empty())
        return refuse("die Datenbank kennt keine Stufensicherung (ein Neuaufbau oder eine "
                      "Wiederherstellung mit gbak leert ihre Sicherungsgeschichte)");
    const BackupHistoryRow *parentRow = newestOfLevel(history, level - 1);
    if (parentRow == nullptr)
        return refuse("die Datenbank kennt keine Stufe " + lower);
    // For a level 2 whose newest level 1 has backupId 7, a level 0 with backupId 9 refuses: that
    // level 1 belongs to the state before the newer level 0.
    for (const BackupHistoryRow &row : history)
        if (row.level < level - 1 && row.backupId > parentRow->backupId)
            return refuse("nach der letzten Stufe " + lower + " wurde noch eine Stufe "
                          + std::to_string(row.level) + " genommen (" + row.fileName + ")");
    if (chainsOldestFirst.empty())
        return refuse("die letzte Stufe " + lower + " (" + parentRow->fileName
                      + ") gehört zu keiner Kette dieses Programms (von Hand angelegt)");
    // Only the newest chain can be extended. If it is unreadable the answer is a refusal and not a
    // fallback to an older one.
    const std::size_t newest = chainsOldestFirst.size() - 1;
    const ChainOnDisk &chain = chainsOldestFirst[newest];
    if (!chain.readable)
        return refuse("das Verzeichnis der neuesten Kette ist nicht lesbar: " + chain.error);
    const std::optional<std::size_t> parent = fileWithGuid(chain.manifest, parentRow->guid);
    if (!parent) {
        // Only improves the message: whether an older chain holds the parent or none does, the
        // level is refused.
        for (const ChainOnDisk &older : chainsOldestFirst)
            if (older.readable && fileWithGuid(older.manifest, parentRow->guid))
                return refuse("die letzte Stufe " + lower + " gehört zur älteren Kette "
                              + older.folder + ", nicht zur neuesten");
        return refuse("die letzte Stufe " + lower + " (" + parentRow->fileName
                      + ") gehört zu keiner Kette dieses Programms (von Hand angelegt)");
    }
    const ChainFile &file = chain.manifest.files[*parent];
    const ChainFileVerdict verdict = look(chain, file);
    if (verdict.kind != ChainFileVerdict::eFine)
        return refuse("die Datei der Stufe " + lower + " (" + pathOf(chain, file) + ") "
                      + (verdict.kind == ChainFileVerdict::eMissing ? "fehlt" : "wurde verändert")
                      + " (" + verdict.reason + ")");
    decision.allowed = true;
    decision.chain = newest;
    decision.parent = parent;
    return decision;
}

// Looks at every file of every chain before it plans any deletion. Anything unreadable stops the
// whole plan, since nobody can tell whether it is still needed. A missing or changed file only
// makes its chain incomplete, and such a chain does not count towards keep.
RotationPlan PlanRotation(const std::vector<ChainOnDisk> &chainsOldestFirst, int keep,
                          const std::vector<BackupHistoryRow> &history, const ChainFileLook &look)
{
    RotationPlan plan;
    if (keep < 1) {
        plan.refusal = "--behalten braucht eine Zahl ab 1; es wird nichts gelöscht";
        return plan;
    }
    std::vector<bool> complete(chainsOldestFirst.size(), true);
    for (std::size_t i = 0; i < chainsOldestFirst.size(); ++i) {
        const ChainOnDisk &chain = chainsOldestFirst[i];
        if (!chain.readable) {
            plan.refusal = "Es wird keine Stufenkette gelöscht: " + chain.error;
            return plan;
        }
        for (const ChainFile &file : chain.manifest.files) {
            const ChainFileVerdict verdict = look(chain, file);
            if (verdict.kind == ChainFileVerdict::eUnreadable) {
                plan.refusal = "Es wird keine Stufenkette gelöscht: " + verdict.reason;
                return plan;
            }
            if (verdict.kind != ChainFileVerdict::eFine)
                complete[i] = false;
        }
    }
    // From here on an empty list means that there is nothing to delete, which is not a refusal.
    plan.ok = true;
    // The oldest chain that is kept: the keep-th complete one from the newest.
    std::optional<std::size_t> oldestKept;
    int found = 0;
    // Counts down with an unsigned index; the test comes before the decrement, so an empty list is
    // skipped. With chains 0 to 3, chain 2 incomplete and keep 2, chain 3 is the first and chain 1
    // the second, so only chain 0 may go.
    for (std::size_t i = chainsOldestFirst.size(); i-- > 0;)
        if (complete[i] && ++found == keep) {
            oldestKept = i;
            break;
        }
    // With fewer than keep complete chains nothing is deleted, not even the incomplete ones.
    if (!oldestKept)
        return plan;
    std::set<std::string> needed; // what the next increment of any level builds on
    std::map<int, const BackupHistoryRow *> newestByLevel;
    for (const BackupHistoryRow &row : history) {
        // A reference to the map's slot, which starts as null for a level seen for the first time,
        // so assigning to it updates the map.
        const BackupHistoryRow *&newest = newestByLevel[row.level];
        if (newest == nullptr || row.backupId > newest->backupId)
            newest = &row;
    }
    // A level's newest row is what its next level builds on, as long as no lower level was taken
    // after it.
    for (const auto &[level, row] : newestByLevel) {
        // The same condition as in DecideLevel: if the newest level 1 has backupId 3 and a level 0
        // has 5, no level 2 can follow that level 1, and its GUID protects no chain.
        const bool current
            = std::none_of(history.begin(), history.end(), [row](const BackupHistoryRow &other) {
                  return other.level < row->level && other.backupId > row->backupId;
              });
        if (current)
            needed.insert(row->guid);
    }
    // Incomplete chains newer than oldestKept are outside this range and stay.
    for (std::size_t i = 0; i < *oldestKept; ++i) {
        const ChainManifest &manifest = chainsOldestFirst[i].manifest;
        // An older chain stays beyond keep if the next increment of some level would build on one
        // of its files.
        const bool holdsNeeded
            = std::any_of(manifest.files.begin(), manifest.files.end(),
                          [&needed](const ChainFile &file) { return needed.count(file.guid) > 0; });
        if (!holdsNeeded)
            plan.deleteFolders.push_back(chainsOldestFirst[i].folder);
    }
    return plan;
}

// Makes one point for each file of each readable chain. A level 0 at index 0 with two level 1
// files built on it gives the file lists 0, then 0 and 1, then 0 and 2.
std::vector<RestorePoint> RestorePoints(const std::vector<ChainOnDisk> &chains)
{
    std::vector<RestorePoint> points;
    for (std::size_t c = 0; c < chains.size(); ++c) {
        if (!chains[c].readable)
            continue;
        const std::vector<ChainFile> &files = chains[c].manifest.files;
        for (std::size_t f = 0; f < files.size(); ++f) {
            RestorePoint point;
            point.chain = c;
            point.time = files[f].time;
            point.level = files[f].level;
            // Back along the parents; a read manifest holds each parent before its child.
            std::optional<std::size_t> at = f;
            while (at) {
                // The walk goes from child to parent, so inserting at the front puts the level 0
                // first, the order CheckRestorePoint expects.
                point.files.insert(point.files.begin(), *at);
                point.bytes += files[*at].size;
                // A parent GUID that is not found ends the walk early; the point then lacks its
                // level 0, and CheckRestorePoint refuses it.
                at = files[*at].level == 0
                         ? std::nullopt
                         : fileWithGuid(chains[c].manifest, files[*at].parentGuid);
            }
            points.push_back(std::move(point));
        }
    }
    // ChooseRestorePoint searches from the end, so among points of the same time the higher level
    // wins, and at the same level the chain later in the list.
    std::stable_sort(
        points.begin(), points.end(), [](const RestorePoint &left, const RestorePoint &right) {
            return left.time != right.time ? left.time < right.time : left.level < right.level;
        });
    return points;
}

std::optional<std::int64_t> ParseRestoreTime(const std::string &text, std::string &error)
{
    static const std::regex iso(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})(?::(\d{2}))?)");
    static const std::regex german(R"((\d{2})\.(\d{2})\.(\d{4}) (\d{2}):(\d{2})(?::(\d{2}))?)");
    const std::string trimmed = platform::Trimmed(text);
    std::smatch match;
    std::tm moment {};
    // Seconds are optional, and a group that did not match counts as 0. The patterns allow at most
    // four digits, so stoi cannot overflow.
    const auto number
        = [&match](int index) { return match[index].matched ? std::stoi(match[index].str()) : 0; };
    if (std::regex_match(trimmed, match, iso)) {
        moment.tm_year = number(1) - 1900;
        moment.tm_mon = number(2) - 1;
        moment.tm_mday = number(3);
    } else if (std::regex_match(trimmed, match, german)) {
        moment.tm_mday = number(1);
        moment.tm_mon = number(2) - 1;
        moment.tm_year = number(3) - 1900;
    } else {
        error = "Der Zeitpunkt \"" + trimmed
                + "\" ist ungültig; erwartet wird etwa 2026-12-18 14:30 oder 18.12.2026 14:30";
        return std::nullopt;
    }
    moment.tm_hour = number(4);
    moment.tm_min = number(5);
    moment.tm_sec = number(6);
    // Leaves it to mktime to find out whether summer time applies at that moment.
    moment.tm_isdst = -1;
    // mktime shifts impossible values instead of refusing them: 2026-02-30 becomes 2 March.
    // Comparing with this copy exposes such dates, and also times skipped when the clocks go
    // forward.
    const std::tm asked = moment;
    const std::time_t seconds = std::mktime(&moment);
    if (seconds == static_cast<std::time_t>(-1) || moment.tm_year != asked.tm_year
        || moment.tm_mon != asked.tm_mon || moment.tm_mday != asked.tm_mday
        || moment.tm_hour != asked.tm_hour || moment.tm_min != asked.tm_min
        || moment.tm_sec != asked.tm_sec) {
        error = "Den Zeitpunkt \"" + trimmed + "\" gibt es in der Ortszeit nicht";
        return std::nullopt;
    }
    return static_cast<std::int64_t>(seconds);
}

// Takes the latest point at or before until, or the latest of all without a limit. It does not
// look at the files, so the chosen point still has to pass CheckRestorePoint.
std::optional<RestorePoint> ChooseRestorePoint(const std::vector<ChainOnDisk> &chains,
                                               std::optional<std::int64_t> until,
                                               std::string &error)
{
    const std::vector<RestorePoint> points = RestorePoints(chains);
    for (auto point = points.rbegin(); point != points.rend(); ++point)
        if (!until || point->time <= *until)
            return *point;
    error = points.empty() ? "Es gibt keine lesbare Stufenkette dieser Datenbank"
                           : "Es gibt keine Stufensicherung an oder vor diesem Zeitpunkt";
    return std::nullopt;
}

// Follows the point's files from the level 0 upwards and stops at the first problem. The indexes
// are tested as well, in case the point and the chains do not belong together.
bool CheckRestorePoint(const std::vector<ChainOnDisk> &chains, const RestorePoint &point,
                       const ChainFileLook &look, std::string &error)
{
    if (point.chain >= chains.size() || !chains[point.chain].readable || point.files.empty()) {
        error = "Der Wiederherstellungspunkt gehört zu keiner lesbaren Stufenkette";
        return false;
    }
    const ChainOnDisk &chain = chains[point.chain];
    const ChainFile *before = nullptr;
    for (const std::size_t index : point.files) {
        if (index >= chain.manifest.files.size()) {
            error = "Der Wiederherstellungspunkt nennt eine Datei, die die Kette nicht hat";
            return false;
        }
        const ChainFile &file = chain.manifest.files[index];
        // The first file must be level 0, and each further one exactly one level higher with the
        // previous file's GUID as its parent; levels 0 and 2 alone fail because 1 is expected.
        const int expectedLevel = before == nullptr ? 0 : before->level + 1;
        if (file.level != expectedLevel || (before != nullptr && file.parentGuid != before->guid)) {
            error = "Die Stufe " + std::to_string(expectedLevel) + " fehlt in der Kette vor "
                    + pathOf(chain, file) + "; sie kann nicht wiederhergestellt werden";
            return false;
        }
        if (before != nullptr && file.pageSize != before->pageSize) {
            error = "Die Seitengröße von " + pathOf(chain, file) + " passt nicht zur Stufe davor";
            return false;
        }
        // Comes after the tests on the manifest alone, because look may have to read the file
        // itself.
        const ChainFileVerdict verdict = look(chain, file);
        if (verdict.kind != ChainFileVerdict::eFine) {
            error = "Die Stufe " + std::to_string(file.level) + " (" + pathOf(chain, file)
                    + ") kann nicht wiederhergestellt werden: " + verdict.reason;
            return false;
        }
        before = &file;
    }
    return true;
}
