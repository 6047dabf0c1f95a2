#include "operations/BackupStructure.h"

#include "platform/FileReplace.h"
#include "platform/PositionalFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

// The backup as gbak writes it: a header record, then records one after the other up to the
// end-of-backup record. A record is a type byte and, for most types, attributes up to an
// attribute byte 0; an attribute is a number byte, a length byte and that many bytes. Exceptions:
// - in some record types some attributes carry a block: the length byte (at most 4), a
//   little-endian number n in that many bytes, then n bytes (descriptions, sources, BLR, ACLs);
// - the message of an exception may carry a two-byte little-endian length instead;
// - the data record of a table row, a blob and an array carry their contents in formats of
//   their own and end without an attribute byte 0;
// - a few records mark the end of a group and are the type byte alone.
// The numbers below are those of gbak's format.

constexpr unsigned kHeaderRecord = 0;
constexpr unsigned kDataRecord = 6;
constexpr unsigned kBlobRecord = 7;
constexpr unsigned kTableDataRecord = 8;
constexpr unsigned kTableEndRecord = 9;
constexpr unsigned kEndRecord = 10;
constexpr unsigned kFunctionEndRecord = 17;
constexpr unsigned kArrayRecord = 23;
constexpr unsigned kProcedureEndRecord = 29;
constexpr unsigned kHighestRecord = 39; // database creators, the last type of format 10

constexpr unsigned kEndOfAttributes = 0;

// Header attributes.
constexpr unsigned kFormatAttribute = 2;
constexpr unsigned kCompressedAttribute = 4;
constexpr unsigned kTransportableAttribute = 5;
constexpr unsigned kBlockSizeAttribute = 6;
constexpr unsigned kVolumeAttribute = 8;
constexpr std::uint32_t kLargestBlockSize = 32u << 20; // what gbak accepts

constexpr std::uint32_t kOldestFormat = 6;
constexpr std::uint32_t kNewestFormat = 10;

// The table's name in the record that opens a table's indices and rows.
constexpr unsigned kTableNameAttribute = 1;

// Attributes of a row's data record, in this order.
constexpr unsigned kRowLengthAttribute = 1;
constexpr unsigned kRowDataAttribute = 2;
constexpr unsigned kRowPortableLengthAttribute = 17;

// Attributes of blob and array records.
constexpr unsigned kSegmentCountAttribute = 5;
constexpr unsigned kContentsAttribute = 7;
constexpr unsigned kPortableArrayAttribute = 18;

// A split backup (gbak -b db f1 SIZE f2 ...): every file begins with a text header of 100 bytes.
constexpr std::size_t kSplitHeaderSize = 100;
constexpr std::string_view kSplitTags[] = {"InterBase/gbak,   ", "InterBase/gsplit, "};
constexpr std::size_t kSplitTagSize = 18;
constexpr std::size_t kSplitSequenceAt = 59;
constexpr std::size_t kSplitTotalAt = 67;

constexpr std::size_t kFileBufferSize = std::size_t(1) << 20;

// A run of a compressed row: a count byte and up to 127 bytes.
constexpr std::size_t kLongestRun = 128;

// Which attributes of a record type carry a block or a two-byte length (bit n: attribute n).
struct RecordRules
{
    bool known = false;
    std::uint64_t blocks = 0;
    std::uint64_t longTexts = 0;
};

constexpr std::uint64_t bits(std::initializer_list<unsigned> attributes)
{
    std::uint64_t mask = 0;
    for (const unsigned attribute : attributes)
        mask |= std::uint64_t(1) << attribute;
    return mask;
}

constexpr std::array<RecordRules, kHighestRecord + 1> makeRules()
{
    std::array<RecordRules, kHighestRecord + 1> rules {};
    const RecordRules plain {true, 0, 0};
    // Domains and table columns share their attributes.
    const RecordRules fields {true, bits({6, 15, 16, 17, 18, 19, 20, 21, 35, 36, 37, 39, 40}), 0};
    rules[1] = {true, bits({6, 10}), 0}; // database
    rules[2] = fields; // domain
    rules[3] = {true, bits({2, 3, 9, 11, 13, 14, 15}), 0}; // table or view
    rules[4] = fields; // table column
    rules[5] = {true, bits({6, 9, 10, 11}), 0}; // index
    rules[kTableDataRecord] = plain;
    rules[11] = plain; // view context
    rules[12] = {true, bits({12, 13, 19}), 0}; // security class
    rules[13] = {true, bits({2, 3, 7, 10, 11, 14}), 0}; // trigger
    rules[14] = plain; // physical database
    rules[15] = {true, bits({2, 9, 13, 14, 16}), 0}; // function
    rules[16] = {true, bits({13, 14, 20}), 0}; // function argument
    rules[18] = {true, bits({4}), 0}; // generator value, older form
    rules[19] = {true, bits({4, 13}), 0}; // type
    rules[20] = {true, bits({7, 12}), 0}; // blob filter
    rules[21] = plain; // trigger message
    rules[22] = plain; // privilege
    rules[24] = plain; // array dimensions
    rules[25] = plain; // shadow file
    rules[26] = {true, bits({4}), 0}; // generator
    rules[27] = {true, bits({4, 5, 6, 7, 8, 13}), 0}; // procedure
    rules[28] = {true, bits({5, 6, 7, 8}), 0}; // procedure parameter
    rules[30] = {true, bits({3, 4}), bits({5})}; // exception
    rules[31] = plain; // table constraint
    rules[32] = plain; // foreign key constraint
    rules[33] = plain; // check constraint
    rules[34] = {true, bits({7}), 0}; // character set
    rules[35] = {true, bits({7, 10}), 0}; // collation
    rules[36] = {true, bits({3}), 0}; // role
    rules[37] = {true, bits({10}), 0}; // mapping
    rules[38] = {true, bits({2, 3, 7}), 0}; // package
    rules[39] = plain; // database creator
    return rules;
}

constexpr std::array<RecordRules, kHighestRecord + 1> kRecordRules = makeRules();

bool hasBit(std::uint64_t mask, unsigned attribute)
{
    return attribute < 64 && ((mask >> attribute) & 1) != 0;
}

// Bytes of the input from some offset on, read in place.
struct Window
{
    const unsigned char *bytes = nullptr;
    std::uint64_t start = 0;
    std::size_t size = 0;
};

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // The size of the input.
    virtual std::uint64_t Size() const = 0;
    // The bytes from offset (at most Size()) on: at least wanted (at most a few hundred) of them
    // unless the input ends before; nothing when reading failed.
    virtual std::optional<Window> Load(std::uint64_t offset, std::size_t wanted) = 0;
    // The system's error number of the failed read.
    virtual int Error() const { return 0; }
};

class MemorySource final : public ByteSource
{
public:
    MemorySource(const unsigned char *data, std::size_t size) : m_data(data), m_size(size) { }
    std::uint64_t Size() const override { return m_size; }
    std::optional<Window> Load(std::uint64_t offset, std::size_t) override
    {
        const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, m_size));
        return Window {m_data + at, at, m_size - at};
    }

private:
    const unsigned char *m_data;
    std::size_t m_size;
};

// A file read in blocks of a mebibyte; a skip over a long block just reads on behind it.
class FileSource final : public ByteSource
{
public:
    // Opens the file; false with the system's error number in Error() when it cannot be.
    bool Open(const std::string &path)
    {
        errno = 0;
        if (!m_file.Open(path)) {
            m_error = errno != 0 ? errno : EISDIR; // a folder opens, but is refused
            return false;
        }
        const std::optional<std::uint64_t> size = m_file.Size();
        if (!size) {
            m_error = errno;
            return false;
        }
        m_size = *size;
        // A small file needs no more than its size: the walk never asks for bytes beyond it.
        m_bufferSize = static_cast<std::size_t>(
            std::max<std::uint64_t>(1, std::min<std::uint64_t>(m_size, kFileBufferSize)));
        m_buffer = std::make_unique_for_overwrite<unsigned char[]>(m_bufferSize);
        return true;
    }

    std::uint64_t Size() const override { return m_size; }

    std::optional<Window> Load(std::uint64_t offset, std::size_t wanted) override
    {
        std::size_t held = 0;
        while (held < wanted) {
            errno = 0;
            const std::optional<std::size_t> read
                = m_file.ReadAt(offset + held, reinterpret_cast<char *>(m_buffer.get()) + held,
                                m_bufferSize - held);
            if (!read) {
                m_error = errno;
                return std::nullopt;
            }
            if (*read == 0)
                break;
            held += *read;
        }
        return Window {m_buffer.get(), offset, held};
    }

    int Error() const override { return m_error; }

private:
    platform::PositionalFile m_file;
    std::uint64_t m_size = 0;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_bufferSize = 0;
    int m_error = 0;
};

std::string systemReason(int error)
{
    if (error == ENOENT)
        return "Die Datei existiert nicht";
    if (error == 0)
        return "Die Datei kann nicht gelesen werden";
    return platform::DescribeSystemError(error);
}

// The walk over one input.
class Walk
{
public:
    explicit Walk(ByteSource &source) : m_source(source), m_size(source.Size()) { }

    BackupStructureCheck Run()
    {
        if (m_size == 0)
            return {BackupCompleteness::eCut, 0, "Die Datei ist leer"};
        if (!walkSplitHeader() || !walkHeader() || !walkRecords())
            return stopped();
        std::string detail = "Format " + std::to_string(m_format);
        if (!m_part.empty())
            detail += "; " + m_part;
        return {BackupCompleteness::eComplete, m_pos, detail};
    }

private:
    enum class Section { eHeader, eMetadata, eTable };

    // Why the walk stopped, once it has.
    BackupStructureCheck stopped() const
    {
        if (m_readFailed)
            return {BackupCompleteness::eUnreadable, m_pos, systemReason(m_source.Error())};
        if (m_foreign)
            return {BackupCompleteness::eNotABackup, 0,
                    "Die Datei beginnt nicht wie eine gbak-Sicherung"};
        if (!m_fault.empty())
            return {BackupCompleteness::eUnknownStructure, m_faultAt, m_fault};
        std::string where;
        switch (m_section) {
        case Section::eHeader:
            where = "im Kopf der Sicherung";
            break;
        case Section::eMetadata:
            where = "in den Metadaten";
            break;
        case Section::eTable:
            where = "im Datenteil der Tabelle " + m_table;
            break;
        }
        std::string detail = "Die Sicherung endet " + where + " nach " + std::to_string(m_size)
                             + " Bytes, vor dem Endesatz";
        if (!m_part.empty())
            detail = m_part + ". " + detail;
        return {BackupCompleteness::eCut, m_size, detail};
    }

    bool fault(const std::string &what, std::uint64_t at)
    {
        m_fault = what;
        m_faultAt = at;
        return false;
    }

    bool faultAtByte(const std::string &what, std::uint64_t at)
    {
        return fault(what + " bei Byte " + std::to_string(at), at);
    }

    // Whether the next count bytes (at most a few hundred) are at hand; false when the input ends
    // before them or reading fails.
    bool need(std::size_t count)
    {
        if (m_pos - m_window.start + count <= m_window.size)
            return true;
        if (count > m_size - m_pos) {
            m_pos = m_size;
            return false;
        }
        const std::optional<Window> window = m_source.Load(m_pos, count);
        if (!window) {
            m_readFailed = true;
            return false;
        }
        m_window = *window;
        if (m_window.size < count) { // the file became shorter meanwhile
            m_size = m_window.start + m_window.size;
            m_pos = m_size;
            return false;
        }
        return true;
    }

    const unsigned char *here() const { return m_window.bytes + (m_pos - m_window.start); }

    // The next byte; need() has made it available.
    unsigned take() { return m_window.bytes[m_pos++ - m_window.start]; }

    bool skip(std::uint64_t count)
    {
        if (count > m_size - m_pos) {
            m_pos = m_size;
            return false;
        }
        m_pos += count;
        return true;
    }

    // A number attribute's value: a length byte (at most 4) and that many bytes, low byte first.
    bool number(std::uint32_t &value)
    {
        const std::uint64_t at = m_pos;
        if (!need(1))
            return false;
        const unsigned length = take();
        if (length > 4)
            return faultAtByte("Zahl aus " + std::to_string(length) + " Bytes", at);
        if (!need(length))
            return false;
        value = littleEndian(here(), length);
        m_pos += length;
        return true;
    }

    // A length that gbak reads as a signed 32-bit number.
    bool length(std::uint32_t &value)
    {
        const std::uint64_t at = m_pos;
        if (!number(value))
            return false;
        if (value > 0x7fffffffu)
            return faultAtByte("Ungültige Länge " + std::to_string(value), at);
        return true;
    }

    static std::uint32_t littleEndian(const unsigned char *bytes, unsigned count)
    {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i)
            value |= std::uint32_t(bytes[i]) << (8 * i);
        return value;
    }

    // A plain attribute's length byte and value, skipped.
    bool skipText()
    {
        if (!need(1))
            return false;
        return skip(take());
    }

    bool walkSplitHeader()
    {
        const std::size_t have
            = static_cast<std::size_t>(std::min<std::uint64_t>(m_size, kSplitTagSize));
        if (!need(have))
            return false;
        const std::string_view start(reinterpret_cast<const char *>(here()), have);
        const bool split
            = std::any_of(std::begin(kSplitTags), std::end(kSplitTags),
                          [&](std::string_view tag) { return tag.starts_with(start); });
        if (!split)
            return true;
        if (!need(kSplitHeaderSize))
            return false;
        const std::optional<int> sequence = splitNumber(here() + kSplitSequenceAt);
        const std::optional<int> total = splitNumber(here() + kSplitTotalAt);
        if (!sequence || !total || *sequence < 1 || *sequence > *total)
            return fault("Der Kopf einer geteilten Sicherung ist nicht lesbar", 0);
        m_part = "Teil " + std::to_string(*sequence) + " von " + std::to_string(*total)
                 + " einer geteilten Sicherung";
        if (*sequence > 1)
            return fault(m_part + "; sie kann nur ab ihrem ersten Teil geprüft werden",
                         kSplitHeaderSize);
        m_pos = kSplitHeaderSize;
        return true;
    }

    // A number of the split header: four characters, right-aligned.
    static std::optional<int> splitNumber(const unsigned char *text)
    {
        int value = 0;
        bool digits = false;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = text[i];
            if (c == ' ' && !digits)
                continue;
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
            digits = true;
        }
        if (!digits)
            return std::nullopt;
        return value;
    }

    // The header: its record type, the format first, then further attributes up to the end byte.
    bool walkHeader()
    {
        const std::uint64_t start = m_pos;
        // What every gbak writes first: record type 0, the format attribute, its length.
        if (!need(1))
            return false;
        if (take() != kHeaderRecord)
            return foreign(start);
        const std::uint64_t formatAt = m_pos;
        if (!need(1))
            return false;
        if (take() != kFormatAttribute)
            return foreign(start);
        if (!need(1))
            return false;
        if (here()[0] < 1 || here()[0] > 4)
            return foreign(start);
        std::uint32_t format = 0;
        if (!number(format) || !acceptFormat(format, formatAt))
            return false;
        for (;;) {
            const std::uint64_t at = m_pos;
            if (!need(1))
                return false;
            const unsigned attribute = take();
            if (attribute == kEndOfAttributes)
                break;
            std::uint32_t value = 0;
            switch (attribute) {
            case kFormatAttribute:
                if (!number(value) || !acceptFormat(value, at))
                    return false;
                break;
            case kCompressedAttribute:
                if (!number(value))
                    return false;
                m_compressed = value != 0;
                break;
            case kTransportableAttribute:
                if (!number(value))
                    return false;
                m_transportable = value != 0;
                break;
            case kBlockSizeAttribute:
                if (!number(value))
                    return false;
                if (value == 0 || value > kLargestBlockSize)
                    return faultAtByte("Ungültige Blockgröße " + std::to_string(value), at);
                break;
            case kVolumeAttribute:
                if (!number(value))
                    return false;
                if (value != 1)
                    return fault("Band " + std::to_string(value)
                                     + " einer Sicherung auf mehreren Bändern; sie kann nur ab "
                                       "ihrem ersten Band geprüft werden",
                                 at);
                break;
            default:
                if (!skipText())
                    return false;
                break;
            }
        }
        m_section = Section::eMetadata;
        return true;
    }

    bool foreign(std::uint64_t start)
    {
        if (!m_part.empty())
            return fault(m_part + " ohne gbak-Kopf hinter dem Kopf der Teilung", start);
        m_foreign = true;
        return false;
    }

    bool acceptFormat(std::uint32_t format, std::uint64_t at)
    {
        m_format = format;
        if (format >= kOldestFormat && format <= kNewestFormat)
            return true;
        return fault("Format " + std::to_string(format) + "; bekannt sind die Formate "
                         + std::to_string(kOldestFormat) + " bis " + std::to_string(kNewestFormat),
                     at);
    }

    bool walkRecords()
    {
        for (;;) {
            const std::uint64_t at = m_pos;
            if (!need(1))
                return false;
            const unsigned type = take();
            switch (type) {
            case kEndRecord:
                return true;
            case kTableEndRecord:
                m_section = Section::eMetadata;
                break;
            case kFunctionEndRecord:
            case kProcedureEndRecord:
                break;
            case kDataRecord:
                if (!walkRow())
                    return false;
                break;
            case kBlobRecord:
                if (!walkBlob())
                    return false;
                break;
            case kArrayRecord:
                if (!walkArray())
                    return false;
                break;
            default:
                if (type > kHighestRecord || !kRecordRules[type].known)
                    return faultAtByte("Unbekannte Satzart " + std::to_string(type), at);
                if (!walkAttributes(kRecordRules[type], type == kTableDataRecord))
                    return false;
                break;
            }
        }
    }

    bool walkAttributes(const RecordRules &rules, bool opensTable)
    {
        if (opensTable) {
            m_section = Section::eTable;
            m_table.clear();
        }
        for (;;) {
            if (!need(1))
                return false;
            const unsigned attribute = take();
            if (attribute == kEndOfAttributes)
                return true;
            if (hasBit(rules.longTexts, attribute)) {
                if (!need(2))
                    return false;
                const std::uint32_t size = littleEndian(here(), 2);
                m_pos += 2;
                if (!skip(size))
                    return false;
            } else if (hasBit(rules.blocks, attribute)) {
                std::uint32_t size = 0;
                if (!length(size) || !skip(size))
                    return false;
            } else if (opensTable && attribute == kTableNameAttribute) {
                if (!need(1))
                    return false;
                const unsigned size = take();
                if (!need(size))
                    return false;
                m_table.assign(reinterpret_cast<const char *>(here()), size);
                m_pos += size;
                const std::size_t last = m_table.find_last_not_of(' ');
                m_table.erase(last == std::string::npos ? 0 : last + 1);
            } else if (!skipText()) {
                return false;
            }
        }
    }

    // An attribute byte that gbak requires at this place.
    bool expect(unsigned attribute, const char *what)
    {
        const std::uint64_t at = m_pos;
        if (!need(1))
            return false;
        if (take() != attribute)
            return faultAtByte(std::string(what) + " fehlt", at);
        return true;
    }

    // A table row: its length, in a portable backup the length of its portable form, then the
    // row in that length, run-length coded in a compressed backup.
    bool walkRow()
    {
        std::uint32_t size = 0;
        if (!expect(kRowLengthAttribute, "Die Länge eines Datensatzes") || !rowLength(size))
            return false;
        if (m_transportable
            && (!expect(kRowPortableLengthAttribute, "Die portable Länge eines Datensatzes")
                || !rowLength(size)))
            return false;
        if (!expect(kRowDataAttribute, "Der Inhalt eines Datensatzes"))
            return false;
        return m_compressed ? expand(size) : skip(size);
    }

    bool rowLength(std::uint32_t &size)
    {
        const std::uint64_t at = m_pos;
        if (!number(size))
            return false;
        if (size > 0xffff)
            return faultAtByte("Datensatz mit " + std::to_string(size) + " Bytes", at);
        return true;
    }

    // Run-length coded bytes up to size: a count byte n, then n bytes (n > 0), or one byte
    // repeated -n times (n < 0). gbak shortens a run that would go beyond size, and passes over a
    // count of 0.
    bool expand(std::uint32_t size)
    {
        std::uint32_t remaining = size;
        while (remaining > 0) {
            // Where the window holds the longest run (a count and 127 bytes), runs follow one
            // another without further checks.
            if (m_pos - m_window.start + kLongestRun <= m_window.size) {
                const unsigned char *const start = here();
                const unsigned char *const last = m_window.bytes + m_window.size - kLongestRun;
                const unsigned char *at = start;
                while (remaining > 0 && at <= last) {
                    const int count = static_cast<signed char>(*at);
                    if (count > 0) {
                        const std::uint32_t run = std::min<std::uint32_t>(count, remaining);
                        at += 1 + run;
                        remaining -= run;
                    } else if (count < 0) {
                        at += 2;
                        remaining -= std::min<std::uint32_t>(-count, remaining);
                    } else {
                        at += 1;
                    }
                }
                m_pos += static_cast<std::uint64_t>(at - start);
                continue;
            }
            if (!need(1))
                return false;
            const int count = static_cast<signed char>(here()[0]);
            if (count > 0) {
                const std::uint32_t run = std::min<std::uint32_t>(count, remaining);
                if (!skip(1 + run))
                    return false;
                remaining -= run;
            } else if (count < 0) {
                if (!need(2))
                    return false;
                m_pos += 2;
                remaining -= std::min<std::uint32_t>(-count, remaining);
            } else {
                m_pos += 1;
            }
        }
        return true;
    }

    // A blob: attributes up to its contents, among them the number of segments; then each
    // segment with a two-byte length.
    bool walkBlob()
    {
        std::uint32_t segments = 0;
        for (;;) {
            if (!need(1))
                return false;
            const unsigned attribute = take();
            if (attribute == kContentsAttribute)
                break;
            if (attribute == kSegmentCountAttribute) {
                if (!length(segments))
                    return false;
            } else if (!skipText()) {
                return false;
            }
        }
        for (; segments > 0; --segments) {
            if (!need(2))
                return false;
            const std::uint32_t size = littleEndian(here(), 2);
            m_pos += 2;
            if (!skip(size))
                return false;
        }
        return true;
    }

    // An array: attributes up to its contents, then four bytes of length; in a portable backup
    // the portable form's attribute and length follow, and the contents have that length.
    bool walkArray()
    {
        for (;;) {
            if (!need(1))
                return false;
            const unsigned attribute = take();
            if (attribute == kContentsAttribute)
                break;
            if (!skipText())
                return false;
        }
        std::uint32_t size = 0;
        if (!arrayLength(size))
            return false;
        if (m_transportable
            && (!expect(kPortableArrayAttribute, "Die portable Länge eines Arrays")
                || !arrayLength(size)))
            return false;
        return skip(size);
    }

    bool arrayLength(std::uint32_t &size)
    {
        const std::uint64_t at = m_pos;
        if (!need(4))
            return false;
        size = littleEndian(here(), 4);
        m_pos += 4;
        if (size > 0x7fffffffu)
            return faultAtByte("Ungültige Länge " + std::to_string(size), at);
        return true;
    }

    ByteSource &m_source;
    std::uint64_t m_size;
    std::uint64_t m_pos = 0;
    Window m_window;
    std::uint32_t m_format = 0;
    bool m_compressed = false;
    bool m_transportable = false;
    Section m_section = Section::eHeader;
    std::string m_table;
    std::string m_part; // which part of a split backup the file is
    bool m_readFailed = false;
    bool m_foreign = false;
    std::string m_fault;
    std::uint64_t m_faultAt = 0;
};

} // namespace

BackupStructureCheck CheckBackupStructure(const std::string &path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return {BackupCompleteness::eUnreadable, 0, platform::DescribeSystemError(EISDIR)};
    FileSource source;
    if (!source.Open(path))
        return {BackupCompleteness::eUnreadable, 0, systemReason(source.Error())};
    return Walk(source).Run();
}

BackupStructureCheck CheckBackupBytes(const unsigned char *data, std::size_t size)
{
    MemorySource source(data, size);
    return Walk(source).Run();
}
