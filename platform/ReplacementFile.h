#pragma once

#include <string>
#include <string_view>

namespace platform {

// A file's new content, written piece by piece into a temporary file of its own beside the file
// (mode 600), which takes the file's place only at Commit: until then the file keeps its previous
// content, and two programs that write the same file never mix their pieces, the later commit
// simply wins. A temporary file that is not committed is removed.
class ReplacementFile
{
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the temporary file in the folder of `path`; false with a German reason in `error`
    // when it cannot be created.
    bool Open(const std::string &path, std::string &error);
    // Appends the bytes; false once a write has failed or fallen short (the disk is full), and on
    // every later call.
    bool Write(std::string_view bytes);
    // Puts the temporary file in the file's place. False with a German reason in `error` when a
    // write failed or the file could not be put in place; the temporary file is then gone and the
    // file at the path is left as it was.
    bool Commit(std::string &error);

private:
    void discard();

    std::string m_path;
    std::string m_temporary;
    int m_descriptor = -1;
    int m_failure = 0; // the first write's error number
};

} // namespace platform
