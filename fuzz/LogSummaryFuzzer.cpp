// The log summary on arbitrary bytes with any options, against a plain reading of its rules: lines
// one by one, entries and rows in ordinary containers, no batches, no hash table. Whole, fed in
// pieces cut behind line feeds, or read from a file in small pieces, every log gives the same rows
// as that reading. And the quick test of the number masking never lets through a text that the
// masking would change.
#include "fuzz/FuzzSupport.h"
#include "logview/LogFileSummary.h"
#include "logview/LogHeader.h"
#include "logview/LogSummarizer.h"
#include "logview/NumberMasking.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Row
{
    EntryType type;
    std::string error;
    std::string database;
    std::string date;
    std::string key;
    std::uint64_t count = 1;
};

std::string trimmed(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

struct Reference
{
    std::vector<Row> rows;
    size_t lines = 0;
};

Reference summarize(std::string_view text, SummaryOptions options)
{
    Reference result;
    std::map<std::string, size_t> rowOfKey;
    bool inEntry = false;
    std::string date;
    std::string database;
    bool hasDatabase = false;
    std::string message;

    auto close = [&] {
        if (!inEntry)
            return;
        EntryType type = hasDatabase ? EntryType::eDatabase : EntryType::eOther;
        if (message.compare(0, 4, "WNET") == 0)
            type = EntryType::eWNet;
        else if (message.compare(0, 4, "INET") == 0)
            type = EntryType::eINet;
        Row row {
            type, message, options.ignoreDatabase ? "" : database, options.ignoreDate ? "" : date,
            "",   1};
        if (options.group)
            MaskNumbers(row.error);
        row.key = trimmed(row.date + row.database + row.error);
        const auto found = rowOfKey.find(row.key);
        if (found != rowOfKey.end()) {
            ++result.rows[found->second].count;
        } else {
            rowOfKey.emplace(row.key, result.rows.size());
            result.rows.push_back(row);
        }
    };
    auto begin = [&](const std::string &header) {
        close();
        inEntry = true;
        date = HeaderDate(header);
        database.clear();
        hasDatabase = false;
        message.clear();
    };

    bool prefixKnown = false;
    std::string prefix;
    const std::vector<std::string> lines = linesOf(text);
    result.lines = lines.size();
    for (const std::string &line : lines) {
        if (!prefixKnown) {
            if (trimmed(line).empty())
                continue;
            prefix = std::string(HostPrefixOf(line));
            prefixKnown = true;
            begin(line);
        } else if (line.compare(0, prefix.size(), prefix) == 0) {
            begin(line);
        } else {
            const std::string continuation = trimmed(line);
            if (continuation.empty())
                continue;
            if (continuation.compare(0, 9, "Database:") == 0) {
                database = continuation.substr(9);
                hasDatabase = true;
            } else {
                message += continuation + " ";
            }
        }
    }
    close();
    return result;
}

void expectSame(const LogSummary &rows, const Reference &reference)
{
    FUZZ_CHECK(rows.Size() == reference.rows.size());
    for (size_t i = 0; i < rows.Size(); ++i) {
        const SummaryRow &row = rows[i];
        const Row &expected = reference.rows[i];
        FUZZ_CHECK(row.Type() == expected.type);
        FUZZ_CHECK(row.Error() == expected.error);
        FUZZ_CHECK(row.Database() == expected.database);
        FUZZ_CHECK(row.Date() == expected.date);
        FUZZ_CHECK(row.Key() == expected.key);
        FUZZ_CHECK(row.Count() == expected.count);
    }
}

// Masking a line while copying it gives what masking the line and its blank gives.
void checkMaskingWhileCopying(const std::string &text)
{
    std::string expected = text + " ";
    MaskNumbers(expected);
    std::string masked;
    if (MaskLineWithBlank(text, masked))
        FUZZ_CHECK(masked == expected);
    else
        FUZZ_CHECK(expected == text + " ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    SummaryOptions options;
    options.group = data.ConsumeBool();
    options.ignoreDatabase = data.ConsumeBool();
    options.ignoreDate = data.ConsumeBool();
    const size_t pieceSize = data.ConsumeIntegralInRange<size_t>(1, 64);
    const size_t parts = data.ConsumeIntegralInRange<size_t>(1, 4);
    std::vector<uint8_t> cuts;
    for (int i = 0; i < 4; ++i)
        cuts.push_back(data.ConsumeIntegral<uint8_t>());
    const std::string text = data.ConsumeRemainingBytesAsString();

    checkMaskingWhileCopying(text);
    const Reference reference = summarize(text, options);
    expectSame(SummarizeText(text, options), reference);

    // In pieces cut behind line feeds, as the file reader feeds it.
    LogSummarizer summarizer(options);
    size_t start = 0;
    size_t lines = 0;
    for (const uint8_t cut : cuts) {
        const size_t lineFeed = text.find('\n', start + cut);
        if (lineFeed == std::string::npos)
            break;
        lines += summarizer.AddText(std::string_view(text).substr(start, lineFeed + 1 - start));
        start = lineFeed + 1;
    }
    lines += summarizer.AddText(std::string_view(text).substr(start));
    expectSame(summarizer.Finish(), reference);
    FUZZ_CHECK(lines == reference.lines);

    const std::string path = fuzzsupport::ScratchFolder() + "/fuzz.log";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const LogFileSummary fromFile = SummarizeLogFile(path, options, pieceSize, parts);
    FUZZ_CHECK(fromFile.status == LogFileSummary::Status::eDone);
    FUZZ_CHECK(fromFile.lines == reference.lines);
    expectSame(fromFile.rows, reference);
    return 0;
}
