#include "discovery/DirectoryScanner.h"

#include "discovery/FileMask.h"
#include "platform/ComputerName.h"
#include "platform/DateTime.h"
#include "platform/LocalClock.h"
#include "platform/ProgramPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

const char kSeparator = platform::NativeSeparator();

struct PathAndMask
{
    std::string folder; // empty for the current folder, else ending with the separator
    std::string mask;
};

PathAndMask splitPathAndMask(const std::string &pathWithMask)
{
    const std::size_t last = pathWithMask.rfind(kSeparator);
    if (last == std::string::npos)
        return {std::string(), pathWithMask};
    PathAndMask parts {pathWithMask.substr(0, last + 1), pathWithMask.substr(last + 1)};
    if (parts.mask.empty())
        parts.mask = "*.*";
    return parts;
}

bool isValidKind(int entryKind)
{
    return entryKind == kFilesAndFolders || entryKind == kFilesOnly || entryKind == kFoldersOnly;
}

void clearLists(TextList &entries, TextList *sizes, TextList *times)
{
    entries.clear();
    if (sizes)
        sizes->clear();
    if (times)
        times->clear();
}

enum class EntryType { Other, Folder, FolderLink };

// What an entry is; links and file systems without entry types cost a stat.
EntryType entryType(DIR *dir, const dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return EntryType::Folder;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return EntryType::Other;
    struct stat status;
    if (entry->d_type == DT_UNKNOWN) {
        if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryType::Other;
        if (S_ISDIR(status.st_mode))
            return EntryType::Folder;
        if (!S_ISLNK(status.st_mode))
            return EntryType::Other;
    }
    const bool leadsToFolder
        = fstatat(dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
    return leadsToFolder ? EntryType::FolderLink : EntryType::Other;
}

bool isFolderEntry(DIR *dir, const dirent *entry)
{
    return entryType(dir, entry) != EntryType::Other;
}

bool isDotEntry(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Appends the size and time texts of one entry, given by its full path, to the lists asked for.
void appendDetails(const std::string &path, bool isFolder, TextList *sizes, TextList *times)
{
    if (!sizes && !times)
        return;
    struct stat status;
    const bool known = stat(path.c_str(), &status) == 0 || lstat(path.c_str(), &status) == 0;
    if (sizes)
        sizes->push_back(known && !isFolder ? std::to_string(status.st_size) : std::string("0"));
    if (times) {
        times->push_back(known ? platform::DateTimeText(platform::LocalDateTimeOf(
                             status.st_mtim.tv_sec, status.st_mtim.tv_nsec))
                               : std::string());
    }
}

struct Subfolder
{
    std::string name;
    bool isLink;
};

struct FolderEntries
{
    std::vector<Subfolder> folders;
    std::vector<std::string> files;
};

using Identity = std::pair<dev_t, ino_t>;

struct IdentityHash
{
    std::size_t operator()(const Identity &identity) const
    {
        return std::hash<ino_t>()(identity.second) * 31 + std::hash<dev_t>()(identity.first);
    }
};

class TreeWalk
{
public:
    TreeWalk(TextList &entries, TextList *sizes, TextList *times, const std::string &mask,
             int entryKind)
        : m_entries(entries),
          m_sizes(sizes),
          m_times(times),
          m_mask(mask),
          m_listFolders(entryKind == kFilesAndFolders || entryKind == kFoldersOnly),
          m_listFiles(entryKind == kFilesAndFolders || entryKind == kFilesOnly)
    {
    }

    void Run(const std::string &startFolder)
    {
        m_folder = startFolder;
        walk(false);
    }

private:
    // Walks the folder that m_folder and m_relative name (both end with the separator or are
    // empty). A folder on the current path is never walked again, so links back up end the walk;
    // a link also is not followed into a folder that this scan has walked already, which keeps
    // trees full of cross links (such as /sys) linear.
    void walk(bool viaLink)
    {
        DIR *dir = opendir(m_folder.empty() ? "." : m_folder.c_str());
        if (!dir)
            return;
        struct stat status;
        const Identity identity = fstat(dirfd(dir), &status) == 0
                                      ? Identity {status.st_dev, status.st_ino}
                                      : Identity {};
        const bool onPath = std::find(m_path.begin(), m_path.end(), identity) != m_path.end();
        if (onPath || (viaLink && m_walked.contains(identity))) {
            closedir(dir);
            return;
        }
        m_walked.insert(identity);
        const FolderEntries content = readFolder(dir);
        closedir(dir);

        m_path.push_back(identity);
        for (const Subfolder &subfolder : content.folders) {
            const std::size_t folderLength = m_folder.size();
            const std::size_t relativeLength = m_relative.size();
            m_folder.append(subfolder.name).push_back(kSeparator);
            m_relative.append(subfolder.name).push_back(kSeparator);
            if (m_listFolders) {
                m_entries.push_back(m_relative);
                appendDetails(m_folder, true, m_sizes, m_times);
            }
            walk(subfolder.isLink);
            m_folder.resize(folderLength);
            m_relative.resize(relativeLength);
        }
        for (const std::string &name : content.files) {
            std::string entry;
            entry.reserve(m_relative.size() + name.size());
            entry.append(m_relative).append(name);
            if (m_sizes || m_times)
                appendDetails(m_folder + name, false, m_sizes, m_times);
            m_entries.push_back(std::move(entry));
        }
        m_path.pop_back();
    }

    // One pass over the folder: all its subfolders, and the other entries that match the mask.
    FolderEntries readFolder(DIR *dir) const
    {
        FolderEntries content;
        while (const dirent *entry = readdir(dir)) {
            const char *name = entry->d_name;
            if (isDotEntry(name))
                continue;
            const EntryType type = entryType(dir, entry);
            if (type != EntryType::Other)
                content.folders.push_back({name, type == EntryType::FolderLink});
            else if (m_listFiles && m_mask.Matches(name))
                content.files.emplace_back(name);
        }
        return content;
    }

    TextList &m_entries;
    TextList *m_sizes;
    TextList *m_times;
    FileMask m_mask;
    bool m_listFolders;
    bool m_listFiles;
    std::string m_folder;
    std::string m_relative;
    std::vector<Identity> m_path; // the folders from the start folder down to the current one
    std::unordered_set<Identity, IdentityHash> m_walked;
};

} // namespace

void ListDirectory(TextList &entries, TextList *sizes, TextList *times,
                   const std::string &pathWithMask, int entryKind, bool clear)
{
    if (clear)
        clearLists(entries, sizes, times);
    if (!isValidKind(entryKind))
        return;
    const PathAndMask parts = splitPathAndMask(pathWithMask);
    const FileMask mask(parts.mask);
    // One pass keeps the file system's order across folders and files.
    DIR *dir = opendir(parts.folder.empty() ? "." : parts.folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (isDotEntry(name) || !mask.Matches(name))
            continue;
        const bool isFolder = isFolderEntry(dir, entry);
        if ((entryKind == kFilesOnly && isFolder) || (entryKind == kFoldersOnly && !isFolder))
            continue;
        std::string text = name;
        if (isFolder)
            text += kSeparator;
        appendDetails(parts.folder + name, isFolder, sizes, times);
        entries.push_back(std::move(text));
    }
    closedir(dir);
}

void ScanDirectoryTree(TextList &entries, TextList *sizes, TextList *times,
                       const std::string &pathWithMask, int entryKind, bool clear)
{
    if (clear)
        clearLists(entries, sizes, times);
    if (!isValidKind(entryKind))
        return;
    const PathAndMask parts = splitPathAndMask(pathWithMask);
    TreeWalk(entries, sizes, times, parts.mask, entryKind).Run(parts.folder);
}

void ScanDirectoryTreeNames(TextList &entries, const std::string &pathWithMask, int entryKind,
                            bool clear)
{
    ScanDirectoryTree(entries, nullptr, nullptr, pathWithMask, entryKind, clear);
}

std::string GetLocalComputerName()
{
    return platform::LocalComputerName();
}
