#include "logview/NewLogEntries.h"

#include "logview/LogBytes.h"
#include "logview/LogHeader.h"
#include "logview/LogLines.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t kScanPieceSize = std::size_t(1) << 20;
// The bytes in front of the place read to that make its fingerprint.
constexpr std::uint64_t kFingerprintBytes = 256;

const char *const kPathKey = "Datei";
const char *const kDeviceKey = "Geraet";
const char *const kInodeKey = "Inode";
const char *const kReadToKey = "Gelesen";
const char *const kOpenEntryKey = "OffenerEintrag";
const char *const kFingerprintKey = "Pruefsumme";

// FNV-1a over the bytes in front of offset; nothing when they cannot be read.
std::optional<std::uint64_t> fingerprintAt(const platform::PositionalFile &file,
                                           std::uint64_t offset)
{
    const std::uint64_t begin = offset > kFingerprintBytes ? offset - kFingerprintBytes : 0;
    std::vector<char> bytes(static_cast<std::size_t>(offset - begin));
    const auto read = file.ReadAt(begin, bytes.data(), bytes.size());
    if (!read || *read != bytes.size())
        return std::nullopt;
    std::uint64_t hash = 14695981039346656037ull;
    for (char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The place behind the last line feed in the bytes from begin up to size (begin when there is
// none); nothing when the file cannot be read.
std::optional<std::uint64_t> lastLineEnd(const platform::PositionalFile &file, std::uint64_t begin,
                                         std::uint64_t size)
{
    std::vector<char> buffer(kScanPieceSize);
    for (std::uint64_t to = size; to > begin;) {
        const std::uint64_t from = std::max(begin, to > buffer.size() ? to - buffer.size() : 0);
        const std::size_t wanted = static_cast<std::size_t>(to - from);
        const auto read = file.ReadAt(from, buffer.data(), wanted);
        if (!read || *read != wanted)
            return std::nullopt;
        for (std::size_t i = wanted; i > 0; --i)
            if (buffer[i - 1] == '\n')
                return from + i;
        to = from;
    }
    return begin;
}

// What a scan of the new lines finds.
struct RangeScan
{
    bool readable = true;
    std::optional<std::string> firstLine; // the first non-blank line
    std::optional<std::uint64_t> lastHeader; // where the last entry header begins
};

RangeScan scanRange(const platform::PositionalFile &file, std::uint64_t begin, std::uint64_t end,
                    const std::optional<std::string> &prefix)
{
    RangeScan scan;
    scan.readable = FilePieces(
        file, kScanPieceSize)(begin, end, [&](std::string_view text, std::uint64_t offset) {
        ForEachLine(text, [&](std::string_view line) {
            if (!scan.firstLine && !platform::IsBlank(line))
                scan.firstLine = std::string(line);
            if (prefix && !prefix->empty() && !platform::IsBlank(line)
                && BeginsEntry(line, *prefix))
                scan.lastHeader = offset + static_cast<std::uint64_t>(line.data() - text.data());
        });
        return true;
    });
    return scan;
}

// The first non-blank line in front of limit: the one that gives the log's host prefix.
std::optional<std::string> firstLineBefore(const platform::PositionalFile &file,
                                           std::uint64_t limit, bool &readable)
{
    std::optional<std::string> first;
    readable = FilePieces(file, kScanPieceSize)(0, limit, [&](std::string_view text, auto) {
        ForEachLine(text, [&](std::string_view line) {
            if (!first && !platform::IsBlank(line))
                first = std::string(line);
        });
        return !first;
    });
    return first;
}

// The line that begins at offset, ending before limit; nothing when it cannot be read.
std::optional<std::string> lineAt(const platform::PositionalFile &file, std::uint64_t offset,
                                  std::uint64_t limit)
{
    std::optional<std::string> line;
    const bool readable
        = FilePieces(file, kScanPieceSize)(offset, limit, [&](std::string_view text, auto) {
              line = std::string(WithoutCarriageReturn(text.substr(0, text.find('\n'))));
              return false;
          });
    return readable ? line : std::nullopt;
}

std::optional<std::uint64_t> numberOf(const std::string &text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

bool continuesPrevious(const std::optional<LogReadState> &previous, const std::string &path,
                       const platform::FileIdentity &identity, std::uint64_t size)
{
    return previous && previous->path == path && previous->identity == identity
           && previous->readTo <= size && previous->openEntry <= previous->readTo;
}

} // namespace

std::string FormatLogReadState(const LogReadState &state)
{
    std::ostringstream text;
    text << "# Stand der Logzusammenfassung mit --neu; wird bei jedem Aufruf ersetzt.\n"
         << kPathKey << '=' << state.path << '\n'
         << kDeviceKey << '=' << state.identity.device << '\n'
         << kInodeKey << '=' << state.identity.inode << '\n'
         << kReadToKey << '=' << state.readTo << '\n'
         << kOpenEntryKey << '=' << state.openEntry << '\n'
         << kFingerprintKey << '=' << state.fingerprint << '\n';
    return text.str();
}

std::optional<LogReadState> ParseLogReadState(const std::string &text)
{
    std::map<std::string, std::string> values;
    for (const std::string &line : platform::SplitLines(text)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            return std::nullopt;
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    LogReadState state;
    const auto path = values.find(kPathKey);
    const auto device = numberOf(values[kDeviceKey]);
    const auto inode = numberOf(values[kInodeKey]);
    const auto readTo = numberOf(values[kReadToKey]);
    const auto openEntry = numberOf(values[kOpenEntryKey]);
    const auto fingerprint = numberOf(values[kFingerprintKey]);
    if (path == values.end() || path->second.empty() || !device || !inode || !readTo || !openEntry
        || !fingerprint)
        return std::nullopt;
    state.path = path->second;
    state.identity = {*device, *inode};
    state.readTo = *readTo;
    state.openEntry = *openEntry;
    state.fingerprint = *fingerprint;
    return state;
}

namespace {

// What one file gives from begin (0, or the place read to in the same file) up to end: its
// summary, and the state that continues behind end. Nothing when the file cannot be read.
struct RangeRead
{
    LogFileSummary summary;
    LogReadState state;
};

std::optional<RangeRead> readRange(const platform::PositionalFile &file, std::uint64_t begin,
                                   std::uint64_t end, const std::optional<LogReadState> &previous,
                                   SummaryOptions options)
{
    bool readable = true;
    std::optional<std::string> prefix;
    if (const auto first = firstLineBefore(file, begin > 0 ? begin : end, readable))
        prefix = std::string(HostPrefixOf(*first));
    if (!readable)
        return std::nullopt;
    const RangeScan scan = scanRange(file, begin, end, prefix);
    if (!scan.readable)
        return std::nullopt;

    // Lines appended to the entry that was open when the log was last read are read under that
    // entry's header line.
    std::string header;
    const bool continuesEntry = begin > 0 && prefix && !prefix->empty() && scan.firstLine
                                && !BeginsEntry(*scan.firstLine, *prefix)
                                && previous->openEntry < previous->readTo;
    if (continuesEntry) {
        const auto line = lineAt(file, previous->openEntry, previous->readTo);
        if (!line)
            return std::nullopt;
        header = *line;
    }

    RangeRead read;
    read.summary
        = SummarizeLogRange(file, begin, end, begin > 0 ? prefix : std::nullopt, header, options);
    if (read.summary.status != LogFileSummary::Status::eDone)
        return std::nullopt;
    const auto fingerprint = fingerprintAt(file, end);
    if (!fingerprint)
        return std::nullopt;
    read.state.readTo = end;
    read.state.fingerprint = *fingerprint;
    if (scan.lastHeader)
        read.state.openEntry = *scan.lastHeader;
    else if (begin > 0)
        read.state.openEntry = previous->openEntry; // still the open entry
    else
        read.state.openEntry = end;
    return read;
}

// The place to go on from in the file that was read before, when it is the same one and still
// holds what was read; 0 (its start) otherwise. Nothing when it cannot be read.
std::optional<std::uint64_t> placeToGoOn(const platform::PositionalFile &file,
                                         const std::optional<LogReadState> &previous,
                                         const std::string &path,
                                         const platform::FileIdentity &identity, std::uint64_t size)
{
    if (!continuesPrevious(previous, path, identity, size))
        return 0;
    const auto fingerprint = fingerprintAt(file, previous->readTo);
    if (!fingerprint)
        return std::nullopt;
    return *fingerprint == previous->fingerprint ? previous->readTo : 0;
}

enum class Rotated { eNotFound, eRead, eUnreadable };

// A log rotated by renaming (firebird.log to firebird.log.1, or a dated name) while a new one
// begun at the path: the rest of the file read before, found beside the log by its identity, from
// the place read to up to its end.
Rotated readRestOfRotatedLog(const std::string &path, const LogReadState &previous,
                             SummaryOptions options, LogFileSummary &rest)
{
    const std::filesystem::path log(path);
    const std::string name = log.filename().string();
    std::error_code error;
    const std::filesystem::path folder = log.has_parent_path() ? log.parent_path() : ".";
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string candidate = entry.path().filename().string();
        if (candidate.size() <= name.size() || candidate.compare(0, name.size(), name) != 0)
            continue;
        platform::PositionalFile file;
        if (!file.Open(entry.path().string()) || file.Identity() != previous.identity)
            continue;
        const auto size = file.Size();
        if (!size)
            return Rotated::eUnreadable;
        const auto place = placeToGoOn(file, previous, previous.path, previous.identity, *size);
        if (!place)
            return Rotated::eUnreadable;
        auto read = readRange(file, *place, *size, previous, options);
        if (!read)
            return Rotated::eUnreadable;
        rest = std::move(read->summary);
        return Rotated::eRead;
    }
    return Rotated::eNotFound;
}

} // namespace

NewLogEntries SummarizeNewLogEntries(const std::string &path,
                                     const std::optional<LogReadState> &previous,
                                     SummaryOptions options)
{
    NewLogEntries result;
    auto fail = [&](LogFileSummary::Status status) {
        result.summary = LogFileSummary {};
        result.summary.status = status;
        return std::move(result);
    };
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return fail(LogFileSummary::Status::eMissing);
    platform::PositionalFile file;
    if (!file.Open(path))
        return fail(LogFileSummary::Status::eUnreadable);
    const auto size = file.Size();
    const auto identity = file.Identity();
    if (!size || !identity)
        return fail(LogFileSummary::Status::eUnreadable);

    const auto begin = placeToGoOn(file, previous, path, *identity, *size);
    if (!begin)
        return fail(LogFileSummary::Status::eUnreadable);
    result.fromStart = *begin == 0;

    LogFileSummary rotated;
    const bool renamedAway = previous && previous->path == path && previous->identity != *identity;
    const Rotated rest = renamedAway ? readRestOfRotatedLog(path, *previous, options, rotated)
                                     : Rotated::eNotFound;
    if (rest == Rotated::eUnreadable)
        return fail(LogFileSummary::Status::eUnreadable);

    const auto end = lastLineEnd(file, *begin, *size);
    if (!end)
        return fail(LogFileSummary::Status::eUnreadable);
    auto read = readRange(file, *begin, *end, previous, options);
    if (!read)
        return fail(LogFileSummary::Status::eUnreadable);
    result.summary = std::move(read->summary);
    if (rest == Rotated::eRead) {
        std::vector<LogSummary> parts;
        parts.push_back(std::move(rotated.rows));
        parts.push_back(std::move(result.summary.rows));
        result.summary.rows = LogSummary::FromParts(std::move(parts));
        result.summary.lines += rotated.lines;
    }
    result.state = read->state;
    result.state.path = path;
    result.state.identity = *identity;
    return result;
}
