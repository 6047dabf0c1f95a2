#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Whether a gbak backup file is whole, proven without a server: the reader walks the records of the
// backup the way gbak reads them back, from the header that every backup begins with to gbak's
// end-of-backup record. A restore through the service manager starts only from a backup proven
// whole this way: the server's gbak answers a backup that ends too early with a prompt for the next
// volume on the server's standard output, and that is, for a server running in the background, one
// of its database files.
//
// Contract:
// - eComplete only when every record from the header on is whole and the walk reaches the
//   end-of-backup record; bytes is where that record ends. What follows it (gbak fills its last
//   block up to a multiple of 512 bytes) is not read, so a file that lost only some of that filling
//   is still complete, as it is for gbak.
// - eCut when the file ends before that record, also inside the header and for an empty file;
//   bytes is the file's size. The first file of a backup that gbak split into several files
//   (gbak -b db f1 SIZE f2) ends this way, unless the whole backup fitted into it.
// - eNotABackup when the file does not begin as a gbak backup does (a file holding no more than
//   the first bytes of a backup's header is cut).
// - eUnreadable when the file cannot be opened or read; detail is the system's reason.
// - eUnknownStructure for a gbak backup that this reader cannot walk: a format other than 6
//   (Firebird 1) to 10 (Firebird 3), a record type or a length that gbak does not write there, a
//   later volume of a tape set, or a later file of a split backup. It is not proven whole, and
//   not shown to be cut either; bytes is where the walk stopped.
// - The walk reads the file once from the start, in large blocks, and skips the blocks of blobs
//   and arrays by their lengths; it never loads the file, never reads past what a length allows,
//   and holds no more memory than its buffer whatever the lengths say.
// - detail holds short German facts for a message (the format, where the file ends, the unknown
//   record type and its place, the system's reason).

enum class BackupCompleteness {
    eComplete, // the walk reached gbak's end-of-backup record
    eCut, // the file ends before that record (an empty file counts as cut after 0 bytes)
    eNotABackup, // it does not begin as a gbak backup
    eUnreadable, // the file cannot be opened or read
    eUnknownStructure, // a gbak backup whose structure this reader does not know
};

struct BackupStructureCheck
{
    BackupCompleteness result = BackupCompleteness::eUnreadable;
    std::uint64_t bytes = 0; // the file's size for eCut, how far the walk got otherwise
    std::string detail;
};

// The check of the backup file at path.
BackupStructureCheck CheckBackupStructure(const std::string &path);

// The same check over bytes in memory.
BackupStructureCheck CheckBackupBytes(const unsigned char *data, std::size_t size);
