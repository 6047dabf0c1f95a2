/*
 * Turns the leading bytes of a file into a PhysicalBackupHeader or a German reason for refusing
 * them. ReadPhysicalBackupHeader collects the bytes, and ParsePhysicalBackupHeader picks the
 * increment or the header page parser by how they begin. Both parsers read fixed offsets through
 * littleEndian, which checks no bounds, so a length check has to come before each group of reads.
 * The functions share no state, and `error` is written only on failure. The two GUID functions at
 * the end convert between raw bytes and text in opposite directions.
 */
#include "operations/PhysicalBackupHeader.h"

#include "platform/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// nbackup's header of an increment.
constexpr std::string_view kIncrementSignature = "NBAK";
constexpr int kIncrementVersion = 2;
// Signature 4, version 2, level 2, two GUIDs of 16, then page size and two SCNs of 4 each: 52
// bytes.
constexpr std::size_t kIncrementHeaderBytes = 52;

// The header page of ODS 12.
constexpr unsigned kHeaderPageType = 1;
// Shares its 16-bit word with the ODS number: 0x800C is this flag plus 12.
constexpr unsigned kFirebirdOdsFlag = 0x8000;
constexpr unsigned kOds12 = 12;
constexpr std::size_t kOffsetPageScn = 8;
constexpr std::size_t kOffsetPageSize = 16;
constexpr std::size_t kOffsetOdsVersion = 18;
constexpr std::size_t kOffsetFlags = 42;
constexpr std::size_t kOffsetEnd = 66;
constexpr std::size_t kOffsetData = 132;
// Covers both state bits, so that both being set shows up as a value of its own and is refused.
constexpr unsigned kBackupMask = 0x0C00;
constexpr unsigned kBackupStalled = 0x0400;
constexpr unsigned kBackupMerge = 0x0800;
// Data items: type byte, length byte, data.
constexpr unsigned char kItemEnd = 0;
constexpr unsigned char kItemSecondaryFile = 2;
constexpr unsigned char kItemDifferenceFile = 6;
constexpr unsigned char kItemBackupGuid = 7;

// The caller guarantees that offset + width lies inside bytes and that width is at most 4. It
// starts at the highest byte: 0C 80 gives 0x80 first, then 0x800C.
std::uint32_t littleEndian(std::string_view bytes, std::size_t offset, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

bool validPageSize(std::uint32_t size)
{
    // A power of two shares no bit with its predecessor: 8192 & 8191 is 0, while 5000 & 4999 is
    // not. Zero would pass that test, but the lower bound excludes it.
    return size >= 1024 && size <= 32768 && (size & (size - 1)) == 0;
}

std::optional<PhysicalBackupHeader> parseIncrement(std::string_view bytes, std::string &error)
{
    // Covers the fixed reads below, the last of which ends at byte 51.
    if (bytes.size() < kIncrementHeaderBytes) {
        error = "Der Kopf der Stufensicherung ist abgeschnitten";
        return std::nullopt;
    }
    PhysicalBackupHeader header;
    header.increment = true;
    const std::uint32_t version = littleEndian(bytes, 4, 2);
    // The level is a signed 16-bit number: FF FF becomes -1 and is refused below instead of
    // passing as 65535.
    const auto level = static_cast<std::int16_t>(littleEndian(bytes, 6, 2));
    if (version != kIncrementVersion) {
        error = "Die Stufensicherung hat das Format " + std::to_string(version)
                + ", bekannt ist nur das Format 2 von Firebird 3";
        return std::nullopt;
    }
    // A level 0 never carries this header; it begins with a database header page.
    if (level < 1) {
        error = "Der Kopf der Stufensicherung nennt die ungültige Stufe " + std::to_string(level);
        return std::nullopt;
    }
    header.level = level;
    header.guid = PhysicalBackupGuidText(bytes.substr(8, 16));
    header.parentGuid = PhysicalBackupGuidText(bytes.substr(24, 16));
    header.pageSize = littleEndian(bytes, 40, 4);
    header.scn = littleEndian(bytes, 44, 4);
    header.parentScn = littleEndian(bytes, 48, 4);
    if (!validPageSize(header.pageSize)) {
        error = "Der Kopf der Stufensicherung nennt die ungültige Seitengröße "
                + std::to_string(header.pageSize);
        return std::nullopt;
    }
    return header;
}

// Relies on the caller's length check: the fixed fields end at byte 67, and at least 133 bytes are
// there.
std::optional<PhysicalBackupHeader> parseHeaderPage(std::string_view bytes, std::string &error)
{
    const std::uint32_t odsWord = littleEndian(bytes, kOffsetOdsVersion, 2);
    if ((odsWord & kFirebirdOdsFlag) == 0 || (odsWord & ~kFirebirdOdsFlag) != kOds12) {
        error = "Die Datei hat nicht das Format von Firebird 3 (ODS 12), sondern ODS "
                + std::to_string(odsWord & ~kFirebirdOdsFlag);
        return std::nullopt;
    }
    PhysicalBackupHeader header;
    header.pageSize = littleEndian(bytes, kOffsetPageSize, 2);
    if (!validPageSize(header.pageSize)) {
        error = "Die Kopfseite nennt die ungültige Seitengröße " + std::to_string(header.pageSize);
        return std::nullopt;
    }
    header.scn = littleEndian(bytes, kOffsetPageScn, 4);
    const std::uint32_t flags = littleEndian(bytes, kOffsetFlags, 2);
    switch (flags & kBackupMask) {
    case kBackupStalled:
        header.state = PhysicalBackupState::eStalled;
        break;
    case kBackupMerge:
        header.state = PhysicalBackupState::eMerge;
        break;
    // Neither bit is set, and the header keeps its default, eNormal.
    case 0:
        break;
    default:
        error = "Die Kopfseite nennt einen unbekannten Sicherungszustand";
        return std::nullopt;
    }
    const std::size_t end = littleEndian(bytes, kOffsetEnd, 2);
    // The end is checked against the page and against the bytes at hand, so the loop can read each
    // position below it. An end of exactly 132 means that there are no items.
    if (end < kOffsetData || end >= header.pageSize || end >= bytes.size()) {
        error = "Die Kopfseite ist beschädigt (ihre Datenfelder enden außerhalb der Seite)";
        return std::nullopt;
    }
    std::size_t at = kOffsetData;
    // Steps from item to item by their length: a GUID item at 132 has its length at 133 and its
    // data from 134 to 149, and the next item starts at 150. Unknown types are skipped the same
    // way, and of repeated items the last one counts.
    while (at < end) {
        const auto type = static_cast<unsigned char>(bytes[at]);
        if (type == kItemEnd)
            break;
        // The length byte must lie before the end as well, or the next read would take a byte that
        // belongs to no item.
        if (at + 2 > end) {
            error = "Die Kopfseite ist beschädigt (ein Datenfeld ist abgeschnitten)";
            return std::nullopt;
        }
        const std::size_t length = static_cast<unsigned char>(bytes[at + 1]);
        if (at + 2 + length > end) {
            error = "Die Kopfseite ist beschädigt (ein Datenfeld reicht über ihr Ende)";
            return std::nullopt;
        }
        const std::string_view data = bytes.substr(at + 2, length);
        if (type == kItemSecondaryFile)
            header.multiFile = true;
        else if (type == kItemDifferenceFile)
            header.deltaFile = std::string(data);
        else if (type == kItemBackupGuid) {
            // PhysicalBackupGuidText fills missing bytes with zeros, so a short item would
            // otherwise yield a plausible but wrong GUID.
            if (length != 16) {
                error = "Die Kopfseite ist beschädigt (die Sicherungskennung hat nicht 16 Bytes)";
                return std::nullopt;
            }
            header.guid = PhysicalBackupGuidText(data);
        }
        // Moves on by at least 2, even for an item of length 0, so the loop ends.
        at += 2 + length;
    }
    return header;
}

} // namespace

std::string PhysicalBackupStateText(PhysicalBackupState state)
{
    switch (state) {
    case PhysicalBackupState::eNormal:
        return "normal";
    case PhysicalBackupState::eStalled:
        return "gesperrt (stalled)";
    case PhysicalBackupState::eMerge:
        return "beim Zurückschreiben (merge)";
    }
    // Reached only by a value outside the enumeration.
    return "unbekannt";
}

std::optional<PhysicalBackupState> PhysicalBackupStateOf(int monitoringValue)
{
    // The cast itself checks nothing, so the range has to be tested first.
    if (monitoringValue < 0 || monitoringValue > 2)
        return std::nullopt;
    return static_cast<PhysicalBackupState>(monitoringValue);
}

std::optional<PhysicalBackupHeader> ParsePhysicalBackupHeader(std::string_view bytes,
                                                              std::string &error)
{
    // The signature is tested before the minimum length of a header page, since an increment's
    // header is complete with 52 bytes.
    if (bytes.size() >= kIncrementSignature.size()
        && bytes.substr(0, kIncrementSignature.size()) == kIncrementSignature)
        return parseIncrement(bytes, error);
    // 133 bytes hold the fixed fields and the first byte of the data items.
    if (bytes.size() < kOffsetData + 1) {
        error = "Die Datei ist zu kurz für eine Kopfseite";
        return std::nullopt;
    }
    if (static_cast<unsigned char>(bytes[0]) != kHeaderPageType) {
        error = "Die Datei beginnt weder mit einer Kopfseite von Firebird noch mit dem Kopf einer "
                "Stufensicherung";
        return std::nullopt;
    }
    return parseHeaderPage(bytes, error);
}

std::optional<PhysicalBackupHeader> ReadPhysicalBackupHeader(const std::string &path,
                                                             std::string &error)
{
    // O_CLOEXEC keeps the descriptor out of programs that this process starts meanwhile.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = "Die Datei " + path
                + " kann nicht geöffnet werden: " + platform::DescribeSystemError(errno);
        return std::nullopt;
    }
    std::string bytes(kPhysicalBackupHeaderBytes, '\0');
    std::size_t have = 0;
    // One read may return fewer bytes than asked for, so it repeats until the buffer is full or
    // the file ends. An interrupted read is simply tried again.
    while (have < bytes.size()) {
        const ssize_t got = ::read(descriptor, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved before close, which may overwrite errno.
            const int reason = errno;
            ::close(descriptor);
            error = "Die Datei " + path
                    + " kann nicht gelesen werden: " + platform::DescribeSystemError(reason);
            return std::nullopt;
        }
        // The end of the file is no error here; whether the bytes suffice is decided by the
        // parser.
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    // Cuts off the unfilled zeros, so that the parser's length checks see what was really read.
    bytes.resize(have);
    std::string reason;
    std::optional<PhysicalBackupHeader> header = ParsePhysicalBackupHeader(bytes, reason);
    if (!header)
        error = path + ": " + reason;
    return header;
}

std::string PhysicalBackupGuidText(std::string_view sixteenBytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "{";
    for (std::size_t word = 0; word < 8; ++word) {
        // Hyphens before words 2, 3, 4 and 5 give groups of 8, 4, 4, 4 and 12 digits.
        if (word == 2 || word == 3 || word == 4 || word == 5)
            text += '-';
        // The bytes 0E D0 form the word D00E. A word not fully present in the input is written as
        // 0000.
        const std::uint32_t value
            = word * 2 + 1 < sixteenBytes.size() ? littleEndian(sixteenBytes, word * 2, 2) : 0;
        for (int shift = 12; shift >= 0; shift -= 4)
            text += kDigits[(value >> shift) & 0xF];
    }
    return text + "}";
}

// Inverse of PhysicalBackupGuidText and strict about its form: small letters are refused, as are
// missing braces.
std::optional<std::string> PhysicalBackupGuidBytes(std::string_view text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-'
        || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    std::string digits;
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] != '-')
            digits += text[i];
    // Between the braces are 36 characters, 4 of them the expected hyphens. A hyphen elsewhere
    // leaves fewer than 32 digits and is caught here.
    if (digits.size() != 32)
        return std::nullopt;
    std::string bytes;
    for (std::size_t word = 0; word < 8; ++word) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = digits[word * 4 + i];
            unsigned digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
            value = (value << 4) | digit;
        }
        // Low byte first, as the text was made: "D00E" becomes 0E D0.
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    }
    return bytes;
}
