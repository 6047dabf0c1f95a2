#pragma once

#include <string>

// A deterministic folder tree for measuring the directory scanner: `folders` folders in a balanced
// tree of eight subfolders each below `base`, and `files` empty files spread evenly over them with
// a mix of database, backup and other extensions in both letter cases.
struct DirectoryTreeShape
{
    int folders = 5000;
    int files = 100000;
};

// Creates the tree unless `base` already holds one of this shape (a marker file records it).
void EnsureDirectoryTree(const std::string &base, const DirectoryTreeShape &shape);
