#pragma once

#include <string>
#include <vector>

// Lists the entries of one folder, or of a whole folder tree, that match a file-name mask.
//
// A path with mask is a folder followed by a mask such as "*.gdb"; a text that ends with the folder
// separator stands for all entries of that folder. Entry texts are names, a folder's name followed
// by the separator; in the tree scan they are paths relative to the start folder. The optional size
// and time lists run parallel to the entry texts: the size in bytes (0 for folders) and the
// modification time in the program's date and time formats. The lists belong to the caller; the
// scanner only empties them (with the clear flag) and appends. Nothing is reported: a folder that
// cannot be read adds no entries.
using TextList = std::vector<std::string>;

// Entry kinds. Any other value lists nothing.
constexpr int kFilesAndFolders = 0;
constexpr int kFilesOnly = 1;
constexpr int kFoldersOnly = 2;

// The entries of one folder, in the order in which the file system returns them.
void ListDirectory(TextList &entries, TextList *sizes, TextList *times,
                   const std::string &pathWithMask, int entryKind, bool clear);

// The entries of the start folder and of every folder below it. Within every folder the entries
// of its subfolders come before its own files; the walk goes depth first. Subfolders are walked
// whatever the mask. A link to a folder is listed like a folder and walked, unless it leads back
// to a folder on the current path (so every walk ends) or to a folder this scan has walked already
// (so every folder is walked at most twice: once through a link and once as itself).
void ScanDirectoryTree(TextList &entries, TextList *sizes, TextList *times,
                       const std::string &pathWithMask, int entryKind, bool clear);

// ScanDirectoryTree without size and time lists.
void ScanDirectoryTreeNames(TextList &entries, const std::string &pathWithMask, int entryKind,
                            bool clear);

// The local computer's name, or the empty text when the system gives none.
std::string GetLocalComputerName();
