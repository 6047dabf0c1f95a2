#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Putting a file that was written beside another one in its place, in one step and durably.

// Exchanges the two files of one folder: afterwards each name holds what the other held. Done in
// one step where the file system can (renameat2 with RENAME_EXCHANGE); elsewhere the first file
// is kept under a hard link while the second is renamed over it, so that the first name always
// holds one of the two complete files. The folder is synchronised afterwards. False with a German
// reason in `error` when nothing was exchanged.
bool ExchangeFiles(const std::string &first, const std::string &second, std::string &error);

// Renames a file within its file system and synchronises the folder; false with a German reason.
bool MoveFile(const std::string &from, const std::string &to, std::string &error);

// Writes the file's content to the disk; false when that failed.
bool SyncFile(const std::string &path);

// Makes names created, renamed or removed in the folder durable; false when that failed.
bool SyncFolder(const std::string &folder);

// The bytes an unprivileged user may still write in the file system of the folder, or -1 when the
// folder cannot be looked at.
std::int64_t FreeBytesInFolder(const std::string &folder);

// A name for a file written beside `path` that shows what it is and clashes with nothing this or
// another process of the program writes: path + "." + mark + "-" + process id + "-" + a number
// counted up within the process. With `onThisMachine` the number is counted further while a file
// of that name exists.
std::string SideFileName(const std::string &path, const std::string &mark, bool onThisMachine);

// The file a path names once its symbolic links are followed: the path itself, unchanged, when it
// is no link; else the final target of the chain, whose folder is written without links (a
// relative target counts from its link's folder), also where no file stands there yet. Work on a
// database or backup file that is a link goes there, so that the link stays a link and points at
// the new file. False with a German reason when the chain never ends or cannot be read.
bool FileBehindLinks(const std::string &path, std::string &target, std::string &error);

// Why no file can be made in the folder (it is missing, lies on a read-only file system, or this
// user may not write in it), in German; empty when one can.
std::string FolderRefusesNewFiles(const std::string &folder);

// The size of the file in bytes, or -1 when there is none.
std::int64_t FileSizeOf(const std::string &path);

} // namespace platform
