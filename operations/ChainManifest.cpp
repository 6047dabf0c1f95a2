/*
 * Turns a chain's record into checksummed text and back, and computes the XXH3 sums stored in it.
 * Writing renders the whole text in memory and puts it in place by a rename. Reading loads the
 * file up to a size limit, and the parser verifies the closing checksum before it interprets any
 * other line. Parsed values collect in a local manifest that is handed over only once everything
 * fits. Writer and parser must agree on the order of lines and fields, so a change to one needs
 * the same change in the other.
 */
#include "operations/ChainManifest.h"

#include "operations/PhysicalBackupHeader.h"
#include "operations/StampedBackup.h"
#include "platform/DurableRename.h"
#include "platform/FileReplace.h"
#include "platform/LocalClock.h"

#include <xxhash.h>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

// Compared as a whole when read, so any change to this text makes existing manifests unreadable.
constexpr std::string_view kFirstLine = "Wartungskonsole-Stufenkette 1";
constexpr std::string_view kColumns
    = "datei\tstufe\tguid\tvorgaenger\tscn\tseitengroesse\tgroesse\txxh3\tfirebird\tzeit";
constexpr std::string_view kChecksumKey = "pruefsumme";
// 1,048,576 bytes; a manifest of exactly this size is still parsed, one byte more is refused.
constexpr std::size_t kLargestManifest = 1 << 20;
constexpr std::size_t kChecksumPiece = 4 << 20;
constexpr int kHighestLevel = 99;

// Keeps empty parts and returns at least one part: "a", two tabs and "b" give "a", "" and "b", so
// an empty field still counts towards the ten. The parts are views into text, which must outlive
// them.
std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos)
            return parts;
        begin = end + 1;
    }
}

// Accepts only the form that std::to_string writes for numbers from 0 up: "0" and "17" pass, while
// "007", "+5" and "-1" fail. Twenty digits are enough for the largest unsigned 64-bit value;
// from_chars reports what does not fit Number, so 4294967296 fails for a 32-bit SCN.
template<typename Number>
bool parseDecimal(std::string_view text, Number &value)
{
    if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0'))
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size();
}

// Accepts just the form ChecksumText writes. The digits are checked by hand because from_chars
// would also take uppercase letters.
bool parseChecksum(std::string_view text, std::uint64_t &value)
{
    if (text.size() != 16)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + 16, value, 16);
    return failure == std::errc() && end == text.data() + 16;
}

// A file name of the chain folder: not empty, no separator, no control character, not "." or "..".
bool plainFileName(std::string_view name)
{
    // The manifest's own name is refused too, so a file line can never point at the manifest
    // itself.
    if (name.empty() || name == "." || name == ".." || name == kChainManifestName)
        return false;
    for (const char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

// The cast matters where char is signed: without it the bytes of UTF-8 umlauts would be negative
// and be taken for control characters.
bool plainField(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 32)
            return false;
    return !text.empty();
}

std::uint64_t textChecksum(std::string_view text)
{
    return XXH3_64bits(text.data(), text.size());
}

// Checks one line by itself; how the lines relate to each other is left to ParseChainManifest. On
// failure file may be partly filled, so the caller must discard it. The name is read first so that
// later reasons can mention it.
bool parseFileLine(std::string_view line, ChainFile &file, std::string &error)
{
    const std::vector<std::string_view> fields = splitAt(line, '\t');
    if (fields.size() != 10) {
        error = "eine Dateizeile hat " + std::to_string(fields.size()) + " statt 10 Feldern";
        return false;
    }
    if (!plainFileName(fields[0])) {
        error = "ein Dateiname ist ungültig";
        return false;
    }
    file.name = std::string(fields[0]);
    const std::string at = " (" + file.name + ")";
    // parseDecimal has already refused a sign, so only the upper limit is left to test.
    if (!parseDecimal(fields[1], file.level) || file.level > kHighestLevel) {
        error = "die Stufe ist ungültig" + at;
        return false;
    }
    if (!PhysicalBackupGuidBytes(fields[2])) {
        error = "die GUID ist ungültig" + at;
        return false;
    }
    file.guid = std::string(fields[2]);
    // A level 0 must have exactly "-" here and any other level a valid GUID. The "-" becomes an
    // empty parentGuid, which ChainManifestText turns back into "-".
    if (file.level == 0 ? fields[3] != "-" : !PhysicalBackupGuidBytes(fields[3])) {
        error = "die GUID der Vorgängerstufe ist ungültig" + at;
        return false;
    }
    file.parentGuid = file.level == 0 ? std::string() : std::string(fields[3]);
    if (!parseDecimal(fields[4], file.scn) || !parseDecimal(fields[5], file.pageSize)
        || !parseDecimal(fields[6], file.size)) {
        error = "SCN, Seitengröße oder Größe ist ungültig" + at;
        return false;
    }
    if (!parseChecksum(fields[7], file.checksum)) {
        error = "die Prüfsumme ist ungültig" + at;
        return false;
    }
    if (!plainField(fields[8])) {
        error = "die Firebird-Version fehlt" + at;
        return false;
    }
    file.firebirdVersion = std::string(fields[8]);
    if (!parseDecimal(fields[9], file.time)) {
        error = "die Zeit ist ungültig" + at;
        return false;
    }
    return true;
}

} // namespace

// Reduces the database to its bare file name: "srv:/data/kunde.fdb" and "srv:kunde" both give
// "kunde". Two databases of the same file name therefore share a stem, and ListChains tells them
// apart by the manifest.
std::string ChainFolderName(const std::string &database, std::int64_t started)
{
    std::string name = std::filesystem::path(database).filename().string();
    const std::size_t colon = name.rfind(':'); // "srv:kunden" without a folder
    if (colon != std::string::npos)
        name.erase(0, colon + 1);
    // Only the last extension goes, so "kunde.alt.fdb" becomes "kunde.alt"; a name whose only dot
    // comes first, such as ".fdb", stays whole.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    // Reached when the database ends in a slash or a colon, for example.
    if (name.empty())
        name = "Datenbank";
    // ListChains relies on this tail having a fixed length and form; change both together.
    return name + "_" + BackupStamp(platform::LocalDateTimeOf(started)) + ".Stufen";
}

// Writes the fields as they are, without escaping. Tab and line feed are the separators, so no
// text field may contain them, or the result cannot be parsed back.
std::string ChainManifestText(const ChainManifest &manifest)
{
    std::string text;
    text.append(kFirstLine).append("\n");
    text.append("datenbank\t").append(manifest.database).append("\n");
    text.append("beginn\t").append(std::to_string(manifest.started)).append("\n");
    text.append(kColumns).append("\n");
    for (const ChainFile &file : manifest.files) {
        text.append(file.name).append("\t");
        text.append(std::to_string(file.level)).append("\t");
        text.append(file.guid).append("\t");
        text.append(file.parentGuid.empty() ? "-" : file.parentGuid).append("\t");
        text.append(std::to_string(file.scn)).append("\t");
        text.append(std::to_string(file.pageSize)).append("\t");
        text.append(std::to_string(file.size)).append("\t");
        text.append(ChecksumText(file.checksum)).append("\t");
        text.append(file.firebirdVersion).append("\t");
        text.append(std::to_string(file.time)).append("\n");
    }
    // Must come after the last file line, because the checksum covers every byte appended so far,
    // including the line feed before its own line.
    const std::string checksum = ChecksumText(textChecksum(text));
    text.append(kChecksumKey).append("\t").append(checksum).append("\n");
    return text;
}

// Works from the end to the start: the checksum line is split off and verified first, so a damaged
// byte in the body shows up as a wrong checksum and not as a misleading complaint about some
// field.
bool ParseChainManifest(std::string_view text, ChainManifest &manifest, std::string &error)
{
    const auto fail = [&error](const std::string &reason) {
        error = "Das Verzeichnis der Stufenkette ist beschädigt: " + reason;
        return false;
    };
    if (text.empty() || text.back() != '\n')
        return fail("es endet nicht mit einem vollständigen Zeilenende");
    // The search starts before the final line feed and so finds the one that ends the body. For a
    // text of a single line feed the start position wraps around, that line feed is found, and the
    // empty last line fails below.
    const std::size_t checksumLine = text.rfind('\n', text.size() - 2);
    if (checksumLine == std::string_view::npos)
        return fail("die Prüfsummenzeile fehlt");
    const std::string_view body = text.substr(0, checksumLine + 1);
    const std::string_view last = text.substr(checksumLine + 1, text.size() - checksumLine - 2);
    std::uint64_t written = 0;
    // The order matters: the second substr would throw on a line shorter than the key, but it runs
    // only once the key and its tab have matched.
    if (last.substr(0, kChecksumKey.size() + 1) != std::string(kChecksumKey) + "\t"
        || !parseChecksum(last.substr(kChecksumKey.size() + 1), written))
        return fail("die Prüfsummenzeile fehlt oder ist ungültig");
    if (written != textChecksum(body))
        return fail("seine Prüfsumme stimmt nicht");

    // The body's last line feed is left off, since splitAt would otherwise return an empty part
    // after it that would be parsed as a file line.
    std::vector<std::string_view> lines = splitAt(body.substr(0, body.size() - 1), '\n');
    // Four lines are fixed: title, database, start and column names. A manifest with only these
    // passes here and is refused after the loop.
    if (lines.size() < 4 || lines[0] != kFirstLine)
        return fail("die erste Zeile ist nicht die eines Verzeichnisses dieses Programms");
    ChainManifest read;
    // 10 is the length of "datenbank" with its tab, and 7 below that of "beginn" with its tab.
    if (lines[1].substr(0, 10) != "datenbank\t" || !plainField(lines[1].substr(10)))
        return fail("die Zeile \"datenbank\" fehlt");
    read.database = std::string(lines[1].substr(10));
    if (lines[2].substr(0, 7) != "beginn\t" || !parseDecimal(lines[2].substr(7), read.started))
        return fail("die Zeile \"beginn\" fehlt oder ist ungültig");
    if (lines[3] != kColumns)
        return fail("die Spaltenzeile fehlt");
    std::set<std::string> names;
    for (std::size_t i = 4; i < lines.size(); ++i) {
        ChainFile file;
        std::string reason;
        if (!parseFileLine(lines[i], file, reason))
            return fail(reason);
        if (!names.insert(file.name).second)
            return fail("die Datei " + file.name + " steht zweimal darin");
        // One comparison covers both cases: the first file must be level 0, and no later file may
        // be.
        if (read.files.empty() != (file.level == 0))
            return fail("die erste Datei muss die einzige Stufe 0 sein (" + file.name + ")");
        bool parentFound = file.level == 0;
        for (const ChainFile &earlier : read.files) {
            // Unique GUIDs allow the chain rules to find a file by its GUID alone.
            if (earlier.guid == file.guid)
                return fail("die GUID von " + file.name + " steht zweimal darin");
            // The parent needs the right GUID and a level exactly one lower: a level 2 must name a
            // level 1 listed before it. Every walk along the parents therefore ends at the level
            // 0.
            if (earlier.guid == file.parentGuid && earlier.level == file.level - 1)
                parentFound = true;
        }
        if (!parentFound)
            return fail("die Vorgängerstufe von " + file.name + " steht nicht davor");
        read.files.push_back(std::move(file));
    }
    if (read.files.empty())
        return fail("es nennt keine Datei");
    // Nothing can fail from here on, so the caller's manifest is replaced as a whole or not at
    // all.
    manifest = std::move(read);
    return true;
}

bool WriteChainManifest(const std::string &chainFolder, const ChainManifest &manifest,
                        std::string &error)
{
    const std::string target = (std::filesystem::path(chainFolder) / kChainManifestName).string();
    // Lies in the same folder as the target because a rename cannot cross file systems; the
    // process number keeps two processes from using the same name.
    const std::string temporary = target + ".neu-" + std::to_string(::getpid());
    // O_EXCL refuses a name that already exists, even a link, instead of writing through it. That
    // failure returns without unlink, as the existing file was not created here.
    const int descriptor
        = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) {
        error = "Das Verzeichnis der Stufenkette " + target
                + " kann nicht geschrieben werden: " + platform::DescribeSystemError(errno);
        return false;
    }
    const std::string text = ChainManifestText(manifest);
    std::size_t done = 0;
    int failure = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(descriptor, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write that returns 0 makes no progress and would repeat forever; it is reported as a
        // full disk.
        if (wrote <= 0) {
            failure = wrote < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // close can report a write error that surfaces late, so it counts as a failure; an earlier
    // error is kept because it came first.
    if (::close(descriptor) != 0 && failure == 0)
        failure = errno;
    std::string reason;
    if (failure == 0 && platform::SyncAndRename(temporary, target, reason))
        return true;
    ::unlink(temporary.c_str());
    // If failure is 0 here, every byte was written and SyncAndRename refused, so its reason is the
    // one to report.
    error = "Das Verzeichnis der Stufenkette " + target + " kann nicht geschrieben werden: "
            + (failure != 0 ? platform::DescribeSystemError(failure) : reason);
    return false;
}

// Separates three failures: the file cannot be read, it is too large, or its content is rejected
// by the parser. O_NOFOLLOW also refuses a symbolic link under the manifest's name.
bool ReadChainManifest(const std::string &chainFolder, ChainManifest &manifest, std::string &error)
{
    const std::string path = (std::filesystem::path(chainFolder) / kChainManifestName).string();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        error = "Das Verzeichnis der Stufenkette " + path
                + " kann nicht gelesen werden: " + platform::DescribeSystemError(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = errno;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Stops a huge file early: text exceeds the limit by at most one buffer of 65536 bytes,
        // and the test after the loop refuses it.
        if (text.size() > kLargestManifest)
            break;
    }
    ::close(descriptor);
    if (failure != 0) {
        error = "Das Verzeichnis der Stufenkette " + path
                + " kann nicht gelesen werden: " + platform::DescribeSystemError(failure);
        return false;
    }
    if (text.size() > kLargestManifest) {
        error = "Das Verzeichnis der Stufenkette " + path + " ist zu groß, um eines zu sein";
        return false;
    }
    std::string reason;
    if (!ParseChainManifest(text, manifest, reason)) {
        error = reason + " (" + path + ")";
        return false;
    }
    return true;
}

// Feeds the file to XXH3 piece by piece, which gives the same sum as hashing it in one go, so
// memory use does not grow with the file's size.
std::optional<std::uint64_t> FileChecksum(const std::string &path, std::string &error)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = "Die Datei " + path
                + " kann nicht geöffnet werden: " + platform::DescribeSystemError(errno);
        return std::nullopt;
    }
    ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    XXH3_state_t *state = XXH3_createState();
    if (state == nullptr || XXH3_64bits_reset(state) != XXH_OK) {
        // Also reached with a null state, which XXH3_freeState accepts.
        XXH3_freeState(state);
        ::close(descriptor);
        error = "Für die Prüfsumme von " + path + " fehlt der Speicher";
        return std::nullopt;
    }
    std::vector<char> buffer(kChecksumPiece);
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = errno;
        if (got <= 0)
            break;
        XXH3_64bits_update(state, buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    // Taken even after a read error so that the state is freed in one place; the sum of a partly
    // read file is dropped just below.
    const std::uint64_t checksum = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    if (failure != 0) {
        error = "Die Datei " + path
                + " kann nicht gelesen werden: " + platform::DescribeSystemError(failure);
        return std::nullopt;
    }
    return checksum;
}

// Fills the text from the last digit backwards, four bits at a time, and keeps leading zeros: 255
// gives "00000000000000ff". parseChecksum insists on all 16 digits.
std::string ChecksumText(std::uint64_t checksum)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, checksum >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[checksum & 0xF];
    return text;
}
