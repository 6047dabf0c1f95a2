#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record of one chain of physical backups: a folder in the backup folder that holds a level 0,
// everything built on it, and this manifest, the only source the chain rules trust.
//
// The manifest is a text file of lines ending in LF:
//   Wartungskonsole-Stufenkette 1
//   datenbank<TAB><the database as it was named>
//   beginn<TAB><the chain's start, seconds since 1970 UTC>
//   datei<TAB>stufe<TAB>guid<TAB>vorgaenger<TAB>scn<TAB>seitengroesse<TAB>groesse<TAB>xxh3<TAB>
//     firebird<TAB>zeit                                   (one line: the column names)
//   one line per file in that order ("-" as vorgaenger of the level 0)
//   pruefsumme<TAB><XXH3 64-bit of every byte before this line, 16 hexadecimal digits>
// It is read back strictly: any line out of place, any field out of range, a file whose level or
// parent does not follow from the files before it, or a checksum that does not match makes the
// whole manifest unreadable, with a German reason; nothing is ever guessed.

struct ChainFile
{
    std::string name; // file name inside the chain folder, no folder part
    int level = 0;
    std::string guid; // as RDB$BACKUP_HISTORY writes it
    std::string parentGuid; // empty for the level 0
    std::uint32_t scn = 0; // the SCN the database's history recorded for this level
    std::uint32_t pageSize = 0;
    std::uint64_t size = 0; // bytes
    std::uint64_t checksum = 0; // XXH3 64-bit of the whole file
    std::string firebirdVersion; // the server's, e.g. "3.0.11"
    std::int64_t time = 0; // when the level was taken, seconds since 1970 UTC

    bool operator==(const ChainFile &) const = default;
};

struct ChainManifest
{
    std::string database;
    std::int64_t started = 0; // seconds since 1970 UTC: the level 0's time
    std::vector<ChainFile> files; // the level 0 first, each file after the one it builds on

    bool operator==(const ChainManifest &) const = default;
};

// The manifest's file name inside a chain folder.
inline constexpr const char *kChainManifestName = "Stufenkette.txt";

// The chain folder's name: the database's file name without extension, "_", the local start as
// "JJJJMMTT-hhmmss", and ".Stufen": "kunde_20261218-143000.Stufen".
std::string ChainFolderName(const std::string &database, std::int64_t started);

// The manifest's text, and its strict reading (false with a German reason in `error`; the
// manifest is left as it was then).
std::string ChainManifestText(const ChainManifest &manifest);
bool ParseChainManifest(std::string_view text, ChainManifest &manifest, std::string &error);

// Writes the manifest into the chain folder: under a temporary name of its own, brought to the
// disk, then renamed over the manifest (and the folder's entry brought to the disk), so that the
// folder holds either the old manifest or the whole new one. False with a German reason; the old
// manifest is then unchanged and no temporary file stays.
bool WriteChainManifest(const std::string &chainFolder, const ChainManifest &manifest,
                        std::string &error);
// Reads and parses the chain folder's manifest; false with a German line naming the folder.
bool ReadChainManifest(const std::string &chainFolder, ChainManifest &manifest, std::string &error);

// XXH3 64-bit of a whole file, read in large pieces; none with a German line in `error` when it
// cannot be opened or read.
std::optional<std::uint64_t> FileChecksum(const std::string &path, std::string &error);
// 16 lowercase hexadecimal digits.
std::string ChecksumText(std::uint64_t checksum);
