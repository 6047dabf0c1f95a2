/*
 * Builds a folder tree on disk once and reuses it on later calls. EnsureDirectoryTree compares the
 * marker file in the base folder with the wanted shape; on a mismatch it clears the base, then
 * creates the folders, the files and last the marker.
 */
#include "DirectoryTreeGenerator.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string markerText(const DirectoryTreeShape &shape)
{
    return std::to_string(shape.folders) + " folders, " + std::to_string(shape.files) + " files\n";
}

bool treeExists(const fs::path &marker, const DirectoryTreeShape &shape)
{
    std::ifstream in(marker);
    std::string line;
    // A missing marker fails in getline and counts as no tree.
    return std::getline(in, line) && line + "\n" == markerText(shape);
}

} // namespace

void EnsureDirectoryTree(const std::string &base, const DirectoryTreeShape &shape)
{
    const fs::path root(base);
    const fs::path marker = root / ".tree-shape";
    if (treeExists(marker, shape))
        return;
    // Deletes whatever stands at the base, including files not created here.
    fs::remove_all(root);
    fs::create_directories(root);

    // Folder i (1-based) hangs below folder (i - 1) / 8; folder 0 is the base.
    std::vector<fs::path> folders {root};
    folders.reserve(static_cast<std::size_t>(shape.folders) + 1);
    for (int i = 1; i <= shape.folders; ++i) {
        // Folders 1 to 8 lie in the base, 9 to 16 in folder 1; a parent always precedes its
        // children.
        folders.push_back(folders[static_cast<std::size_t>((i - 1) / 8)]
                          / ("ordner" + std::to_string(i)));
        fs::create_directory(folders.back());
    }

    static const char *extensions[]
        = {".gdb", ".GDB", ".fdb", ".ib", ".bak", ".txt", ".log", ".Dat"};
    for (int i = 0; i < shape.files; ++i) {
        const fs::path &folder = folders[static_cast<std::size_t>(1 + i % shape.folders)];
        const fs::path file = folder / ("datei" + std::to_string(i) + extensions[i % 8]);
        std::ofstream out(file);
        if (!out)
            throw std::runtime_error("cannot create " + file.string());
    }
    std::ofstream(marker) << markerText(shape);
}
