#include "DatabaseDamage.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace firebird_test {
namespace {

constexpr unsigned char kDataPage = 5;
constexpr std::uint16_t kFirstUserRelation = 128;
constexpr std::streamoff kPageSizeOffset = 16; // in the header page
constexpr std::streamoff kRelationOffset = 20; // in a data page: after its header and sequence
constexpr std::streamoff kRecordIndexOffset = 24; // the offsets and lengths of the records
constexpr std::streamoff kRecordIndexBytes = 64;

std::uint16_t readUint16(const std::vector<char> &bytes, size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at])
                                      | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

} // namespace

int DamageDataPages(const std::string &path, int pages)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> header(32);
    if (!file.read(header.data(), static_cast<std::streamsize>(header.size())))
        throw std::runtime_error("cannot read the header of " + path);
    const std::uint16_t pageSize = readUint16(header, kPageSizeOffset);
    if (pageSize < 1024)
        throw std::runtime_error("no Firebird database: " + path);

    std::vector<char> page(pageSize);
    int damaged = 0;
    for (std::streamoff number = 1; damaged < pages; ++number) {
        file.seekg(number * pageSize);
        if (!file.read(page.data(), pageSize))
            break;
        if (static_cast<unsigned char>(page[0]) != kDataPage
            || readUint16(page, kRelationOffset) < kFirstUserRelation)
            continue;
        file.seekp(number * pageSize + kRecordIndexOffset);
        file.write(std::string(kRecordIndexBytes, '\xab').data(), kRecordIndexBytes);
        ++damaged;
    }
    if (damaged == 0)
        throw std::runtime_error("no data page of a user table in " + path);
    return damaged;
}

} // namespace firebird_test
