/*
 * Compares files on disk with what a chain's manifest records about them, and finds the chain
 * folders of one database. LookAtChainFile goes from cheap to costly: file status, size, header,
 * then on request a checksum over the whole file; the first test that fails decides the verdict.
 * ListChains filters by folder name first and reads the manifest only of folders that pass.
 */
#include "operations/ChainFileCheck.h"

#include "operations/PhysicalBackupHeader.h"

#include <filesystem>
#include <regex>
#include <sys/stat.h>

ChainFileVerdict LookAtChainFile(const ChainOnDisk &chain, const ChainFile &file, bool withChecksum)
{
    const std::string path = chain.folder + "/" + file.name;
    ChainFileVerdict verdict;
    const auto found = [&verdict](ChainFileVerdict::Kind kind, const std::string &reason) {
        verdict.kind = kind;
        verdict.reason = reason;
        return verdict;
    };
    struct stat status
    {
    };
    // lstat does not follow links, so a symbolic link under the file's name counts as missing even
    // if its target would fit.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return found(ChainFileVerdict::eMissing, "die Datei " + path + " fehlt");
    if (static_cast<std::uint64_t>(status.st_size) != file.size)
        return found(ChainFileVerdict::eChanged, "die Datei " + path + " hat "
                                                     + std::to_string(status.st_size) + " statt "
                                                     + std::to_string(file.size) + " Bytes");
    std::string error;
    const std::optional<PhysicalBackupHeader> header = ReadPhysicalBackupHeader(path, error);
    if (!header)
        return found(ChainFileVerdict::eUnreadable, error);
    // The increment flag must be off for a level 0 and on for every higher level.
    const bool headerFits = header->increment == (file.level > 0) && header->level == file.level
                            && header->guid == file.guid && header->parentGuid == file.parentGuid
                            && header->pageSize == file.pageSize;
    if (!headerFits)
        return found(ChainFileVerdict::eChanged,
                     "der Kopf von " + path + " passt nicht zum Verzeichnis der Kette");
    if (withChecksum) {
        const std::optional<std::uint64_t> checksum = FileChecksum(path, error);
        if (!checksum)
            return found(ChainFileVerdict::eUnreadable, error);
        if (*checksum != file.checksum)
            return found(ChainFileVerdict::eChanged, "die Prüfsumme von " + path + " stimmt nicht");
    }
    return verdict;
}

std::vector<ChainOnDisk> ListChains(const std::string &backupFolder, const std::string &database)
{
    // The stem is what ChainFolderName puts before the stamp.
    const std::string sample = ChainFolderName(database, 0);
    // Only the length of the sample's tail matters: 23 characters are cut off, which leaves
    // "kunde" of "kunde_19700101-010000.Stufen".
    const std::string stem
        = sample.substr(0, sample.size() - std::string("_00000000-000000.Stufen").size());
    std::vector<ChainOnDisk> chains;
    std::error_code failure;
    for (const auto &entry : std::filesystem::directory_iterator(backupFolder, failure)) {
        const std::string name = entry.path().filename().string();
        // Equal length keeps out longer names that begin with the same stem, such as
        // "kunde_alt_...", and ensures that the substr below starts inside the name.
        if (name.size() != sample.size() || name.compare(0, stem.size(), stem) != 0)
            continue;
        static const std::regex stamp(R"(_\d{8}-\d{6}\.Stufen)");
        // is_directory follows links, so a link to a folder has to be excluded separately.
        if (!std::regex_match(name.substr(stem.size()), stamp) || !entry.is_directory(failure)
            || entry.is_symlink(failure))
            continue;
        ChainOnDisk chain;
        chain.folder = entry.path().string();
        chain.readable = ReadChainManifest(chain.folder, chain.manifest, chain.error);
        // The database of an unreadable manifest is unknown, so that chain stays listed;
        // PlanRotation then deletes nothing.
        if (chain.readable && chain.manifest.database != database)
            continue;
        chains.push_back(std::move(chain));
    }
    SortChainsOldestFirst(chains);
    return chains;
}
