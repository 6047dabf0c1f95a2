// The INI reader and writer on arbitrary file bytes:
// - the in-memory file's text is its normal form: reading it back and writing it again gives the
//   same bytes, and reads agree with the direct file's reads of the original bytes;
// - a value written into either kind of file reads back unchanged, also after the file is read
//   anew, and every other entry keeps its value;
// - the direct file changes only the lines concerned: all others keep their bytes;
// - a Boolean read never fails, whatever the entry holds;
// - a file in UTF-16, or one with settings but no section, is refused and left as it was.
#include "fuzz/FuzzSupport.h"
#include "platform/TextRules.h"
#include "settings/DirectIniFile.h"
#include "settings/IniLine.h"
#include "settings/IniText.h"
#include "settings/IniValues.h"
#include "settings/MemIniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Name = std::pair<std::string, std::string>; // section, key

const std::string kMissing = "\x01missing\x01";

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool hasLineBreak(const std::string &text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Names and values the format can hold: one line of text (no NUL), nothing to trim, a key that does
// not read as a header, comment or separator.
bool holdableValue(const std::string &value)
{
    return !hasLineBreak(value) && platform::Trimmed(value) == value
           && value.find('\0') == std::string::npos;
}

bool holdableSection(const std::string &section)
{
    return holdableValue(section) && section.find(']') == std::string::npos;
}

bool holdableKey(const std::string &key)
{
    return holdableValue(key) && !key.empty() && key.find('=') == std::string::npos
           && key.front() != ';' && key.front() != '[';
}

// Every section and key named in the bytes, as the readers see them.
std::vector<Name> namesIn(const std::string &bytes)
{
    std::vector<Name> names;
    std::string section;
    bool inSection = false;
    for (const auto &raw : platform::SplitFileLines(bytes)) {
        const IniLine line = IniLine::Parse(raw.text);
        if (line.kind == IniLine::Kind::Header) {
            section = line.name;
            inSection = true;
            names.emplace_back(section, "");
        } else if (inSection && line.kind == IniLine::Kind::Entry) {
            names.emplace_back(section, line.name);
        }
    }
    return names;
}

std::vector<std::string> readAll(const IniFile &file, const std::vector<Name> &names)
{
    std::vector<std::string> values;
    for (const auto &[section, key] : names)
        values.push_back(file.ReadString(section, key, kMissing));
    return values;
}

bool sameName(const Name &left, const Name &right)
{
    return platform::SameNameIgnoringCase(left.first, right.first)
           && platform::SameNameIgnoringCase(left.second, right.second);
}

// Lines at the start and at the end that the change left byte for byte as they were; what lies
// between is the part that changed.
std::pair<size_t, size_t> changedLines(const std::string &before, const std::string &after)
{
    const auto old = platform::SplitFileLines(before);
    const auto now = platform::SplitFileLines(after);
    auto same = [](const platform::FileLine &a, const platform::FileLine &b) {
        return a.text == b.text && a.lineBreak == b.lineBreak;
    };
    size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && same(old[prefix], now[prefix]))
        ++prefix;
    size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix
           && same(old[old.size() - 1 - suffix], now[now.size() - 1 - suffix]))
        ++suffix;
    return {old.size() - prefix - suffix, now.size() - prefix - suffix};
}

Name chooseName(FuzzedDataProvider &data, const std::vector<Name> &names)
{
    if (!names.empty() && data.ConsumeBool()) {
        Name name = names[data.ConsumeIntegralInRange<size_t>(0, names.size() - 1)];
        if (name.second.empty())
            name.second = data.ConsumeRandomLengthString(12);
        return name;
    }
    std::string section = data.ConsumeRandomLengthString(12);
    std::string key = data.ConsumeRandomLengthString(12);
    return {section, key};
}

void checkNormalForm(const std::string &path, const std::string &bytes)
{
    writeFile(path, bytes);
    const MemIniFile first(path);
    const std::string text = first.Text();
    writeFile(path, text);
    const MemIniFile second(path);
    FUZZ_CHECK(second.Text() == text);
}

void checkReadersAgree(const std::string &path, const std::string &bytes,
                       const std::vector<Name> &names)
{
    writeFile(path, bytes);
    const MemIniFile memory(path);
    const DirectIniFile direct(path);
    FUZZ_CHECK(readAll(memory, names) == readAll(direct, names));
    for (const auto &name : names) {
        FUZZ_CHECK(memory.SectionExists(name.first) == direct.SectionExists(name.first));
        FUZZ_CHECK(memory.SectionEntries(name.first) == direct.SectionEntries(name.first));
    }
    FUZZ_CHECK(readFile(path) == bytes); // reading changes nothing
}

void checkMemoryWrite(const std::string &path, const std::string &bytes,
                      const std::vector<Name> &names, const Name &target, const std::string &value)
{
    writeFile(path, bytes);
    MemIniFile file(path);
    const std::vector<std::string> before = readAll(file, names);
    file.WriteString(target.first, target.second, value);
    FUZZ_CHECK(file.ReadString(target.first, target.second, kMissing) == value);
    file.UpdateFile();
    const MemIniFile reread(path);
    FUZZ_CHECK(reread.ReadString(target.first, target.second, kMissing) == value);
    const std::vector<std::string> after = readAll(reread, names);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!sameName(names[i], target))
            FUZZ_CHECK(after[i] == before[i]);
    }
}

void checkDirectWrite(const std::string &path, const std::string &bytes,
                      const std::vector<Name> &names, const Name &target, const std::string &value)
{
    writeFile(path, bytes);
    DirectIniFile file(path);
    const std::vector<std::string> before = readAll(file, names);
    file.WriteString(target.first, target.second, value);
    FUZZ_CHECK(file.ReadString(target.first, target.second, kMissing) == value);
    const std::vector<std::string> after = readAll(file, names);
    for (size_t i = 0; i < names.size(); ++i) {
        if (!sameName(names[i], target))
            FUZZ_CHECK(after[i] == before[i]);
    }
    // One entry line changed, or up to three lines added (a blank line, a header and the entry)
    // with the line break of a last line that had none.
    const auto [removed, added] = changedLines(bytes, readFile(path));
    FUZZ_CHECK(removed <= 1);
    FUZZ_CHECK(added <= 4);
    // Writing what the entry holds changes nothing more.
    const std::string written = readFile(path);
    file.WriteString(target.first, target.second, value);
    FUZZ_CHECK(readFile(path) == written);
}

void checkDirectErase(const std::string &path, const std::string &bytes,
                      const std::vector<Name> &names, const Name &target, bool wholeSection)
{
    writeFile(path, bytes);
    DirectIniFile file(path);
    const std::vector<std::string> before = readAll(file, names);
    if (wholeSection)
        file.EraseSection(target.first);
    else
        file.DeleteKey(target.first, target.second);
    if (wholeSection)
        FUZZ_CHECK(!file.SectionExists(target.first));
    const std::vector<std::string> after = readAll(file, names);
    for (size_t i = 0; i < names.size(); ++i) {
        const bool touched
            = platform::SameNameIgnoringCase(names[i].first, target.first)
              && (wholeSection || platform::SameNameIgnoringCase(names[i].second, target.second));
        if (!touched)
            FUZZ_CHECK(after[i] == before[i]);
    }
}

void checkBooleanRead(const std::string &path, const std::string &bytes, const Name &target,
                      bool defaultValue)
{
    writeFile(path, bytes);
    MemIniFile file(path);
    int reports = 0;
    const IniErrorCallback count = [&](const std::string &) { ++reports; };
    const bool first = ReadIniBool(&file, count, target.first, target.second, defaultValue);
    const int firstReports = reports;
    FUZZ_CHECK(firstReports <= 1);
    if (target.first.empty() || target.second.empty())
        return;
    // The entry now holds a readable value: the next read gives the same answer silently.
    FUZZ_CHECK(ReadIniBool(&file, count, target.first, target.second, !defaultValue) == first);
    FUZZ_CHECK(reports == firstReports);
}

void runCheck(unsigned check, bool flag, const std::string &value, const std::string &content,
              const std::string &path, const std::vector<Name> &names, const Name &target,
              bool holdable)
{
    switch (check) {
    case 0:
        checkNormalForm(path, content);
        break;
    case 1:
        checkReadersAgree(path, content, names);
        break;
    case 2:
        if (holdable)
            checkMemoryWrite(path, content, names, target, value);
        break;
    case 3:
        if (holdable)
            checkDirectWrite(path, content, names, target, value);
        break;
    case 4:
        checkDirectErase(path, content, names, target, flag);
        break;
    default:
        checkBooleanRead(path, content, target, flag);
        break;
    }
}

bool hasHeader(const std::string &bytes)
{
    for (const auto &raw : platform::SplitFileLines(bytes)) {
        if (IniLine::Parse(raw.text).kind == IniLine::Kind::Header)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const unsigned check = data.ConsumeIntegralInRange<unsigned>(0, 5);
    const bool flag = data.ConsumeBool();
    const std::string value = data.ConsumeRandomLengthString(40);
    const std::string selector = data.ConsumeBytesAsString(8);
    const std::string content = data.ConsumeRemainingBytesAsString();
    const std::string path = fuzzsupport::ScratchFolder() + "/fuzz.ini";

    const std::vector<Name> names = namesIn(content);
    FuzzedDataProvider choose(reinterpret_cast<const uint8_t *>(selector.data()), selector.size());
    const Name target = chooseName(choose, names);
    const bool holdable
        = holdableSection(target.first) && holdableKey(target.second) && holdableValue(value);

    try {
        runCheck(check, flag, value, content, path, names, target, holdable);
    } catch (const IniFileError &) {
        // A file in UTF-16 or one with settings but no section is refused, never written over.
        FUZZ_CHECK(!NotTextRefusal(path, content).empty() || !hasHeader(content));
        FUZZ_CHECK(readFile(path) == content);
    }
    return 0;
}
