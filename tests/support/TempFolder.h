#pragma once

#include <filesystem>
#include <string>

// A fresh folder below the system's temp folder, removed with everything in it at the end of a
// test.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return m_path; }
    // The folder as text with a trailing separator, the way the program keeps folders.
    std::string Folder() const { return m_path.string() + "/"; }
    std::string File(const std::string &name) const { return (m_path / name).string(); }

    void Write(const std::string &name, const std::string &bytes) const;
    std::string Read(const std::string &name) const;

private:
    std::filesystem::path m_path;
};
