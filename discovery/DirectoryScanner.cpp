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
#include <utility>

namespace discovery {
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

// Whether an entry is a folder; links and file systems without entry types cost one stat.
bool isFolderEntry(DIR *dir, const dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat status;
    return fstatat(dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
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

struct FolderEntries
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// Reads one folder in a single pass: all its subfolders, and its other entries that match the mask
// (none when filesMask is null). The identity tells links back to a folder above apart.
bool readFolder(const std::string &folder, const FileMask *filesMask, FolderEntries &result,
                std::pair<dev_t, ino_t> &identity)
{
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    struct stat status;
    if (fstat(dirfd(dir), &status) == 0)
        identity = {status.st_dev, status.st_ino};
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (isDotEntry(name))
            continue;
        if (isFolderEntry(dir, entry))
            result.folders.emplace_back(name);
        else if (filesMask && filesMask->matches(name))
            result.files.emplace_back(name);
    }
    closedir(dir);
    return true;
}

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

    void run(const std::string &startFolder)
    {
        m_folder = startFolder;
        walk();
    }

private:
    using Identity = std::pair<dev_t, ino_t>;

    // m_folder and m_relative name the folder; both end with the separator (or are empty).
    void walk()
    {
        FolderEntries content;
        Identity identity {};
        if (!readFolder(m_folder, m_listFiles ? &m_mask : nullptr, content, identity))
            return;
        if (std::find(m_path.begin(), m_path.end(), identity) != m_path.end())
            return; // a link back to a folder above: listed by the caller, not walked again
        m_path.push_back(identity);

        for (const std::string &name : content.folders) {
            const std::size_t folderLength = m_folder.size();
            const std::size_t relativeLength = m_relative.size();
            m_folder.append(name).push_back(kSeparator);
            m_relative.append(name).push_back(kSeparator);
            if (m_listFolders) {
                m_entries.push_back(m_relative);
                appendDetails(m_folder, true, m_sizes, m_times);
            }
            walk();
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

    TextList &m_entries;
    TextList *m_sizes;
    TextList *m_times;
    FileMask m_mask;
    bool m_listFolders;
    bool m_listFiles;
    std::string m_folder;
    std::string m_relative;
    std::vector<Identity> m_path; // the folders from the start folder down to the current one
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
        if (isDotEntry(name) || !mask.matches(name))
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
    TreeWalk(entries, sizes, times, parts.mask, entryKind).run(parts.folder);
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

} // namespace discovery
