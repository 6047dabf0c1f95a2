#include "operations/BackupOrigin.h"

#include "operations/DatabaseNames.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The header record of a gbak backup: its type byte (0), then attributes, each a type byte, a
// length byte and that many bytes, until the type byte 0 ends the record. Attribute 7 names the
// database.
constexpr unsigned char kHeaderRecord = 0;
constexpr unsigned char kEndOfRecord = 0;
constexpr unsigned char kDatabaseNameAttribute = 7;
// The header is a few hundred bytes at most: 1 + a dozen attributes of up to 2 + 255 bytes.
constexpr std::size_t kHeaderLimit = 4096;

std::vector<unsigned char> readStart(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes(kHeaderLimit);
    file.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(file ? bytes.size()
                      : static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return bytes;
}

struct DatabaseKey
{
    bool here = false; // a path on this machine
    std::string text; // the path, or "server:path" with the server in lower case
};

DatabaseKey keyOf(const std::string &name)
{
    const std::string prefix = GetServerPrefix(name);
    const std::string path = fs::path(name.substr(prefix.size())).lexically_normal().string();
    if (ServerIsThisMachine(name))
        return {true, path};
    return {false, platform::AsciiLowerText(prefix) + path};
}

} // namespace

std::optional<std::string> ReadBackupDatabaseName(const std::string &backupFile)
{
    const std::vector<unsigned char> bytes = readStart(backupFile);
    if (bytes.empty() || bytes[0] != kHeaderRecord)
        return std::nullopt;
    std::optional<std::string> name;
    for (std::size_t at = 1; at < bytes.size();) {
        const unsigned char attribute = bytes[at++];
        if (attribute == kEndOfRecord)
            return name;
        if (at >= bytes.size())
            break;
        const std::size_t length = bytes[at++];
        if (at + length > bytes.size())
            break;
        if (attribute == kDatabaseNameAttribute && length > 0)
            name = std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return std::nullopt; // the record never ended: not a header
}

bool SameDatabase(const std::string &first, const std::string &second)
{
    const DatabaseKey a = keyOf(first);
    const DatabaseKey b = keyOf(second);
    if (a.here != b.here)
        return false;
    if (a.text == b.text)
        return true;
    std::error_code error;
    return a.here && fs::equivalent(a.text, b.text, error) && !error;
}

bool BackupIsOf(const std::string &backupFile, const std::string &database)
{
    const std::optional<std::string> recorded = ReadBackupDatabaseName(backupFile);
    return recorded && SameDatabase(*recorded, database);
}
