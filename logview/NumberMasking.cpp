#include "logview/NumberMasking.h"

#include "logview/TextRules.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace logview {
namespace {

constexpr std::string_view kInUse = "(# in use)";
constexpr std::size_t kPageLength = 5; // "page "
constexpr std::size_t kRecordLength = 7; // "record "
constexpr std::size_t kOrphanLength = 19; // "orphan backversions"

// Words of lower-case letters, and words of text folded to lower case: setting bit 5 maps exactly
// the two cases of a letter onto its lower case, so comparing a folded word with a word of letters
// ignores the case of ASCII letters and nothing else.
std::uint32_t Load32(const char *bytes)
{
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint16_t Load16(const char *bytes)
{
    std::uint16_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint32_t Folded32(const char *bytes)
{
    return Load32(bytes) | 0x20202020u;
}

std::uint16_t Folded16(const char *bytes)
{
    return static_cast<std::uint16_t>(Load16(bytes) | 0x2020u);
}

std::uint64_t Folded64(const char *bytes)
{
    return Load64(bytes) | 0x2020202020202020ULL;
}

const std::uint32_t kPage = Load32("page");
const std::uint32_t kReco = Load32("reco");
const std::uint16_t kRd = Load16("rd");
const std::uint32_t kOrph = Load32("orph");
const std::uint16_t kAn = Load16("an");
const std::uint64_t kBackvers = Load64("backvers");
const std::uint32_t kIons = Load32("ions");
const std::uint32_t kUse = Load32("use)");
const std::uint32_t kUseFold = Load32("\x20\x20\x20\x00"); // ")" is no letter

// Whether "page", "record" or "orphan" ends right in front of place end of text.
bool PageEndsAt(const char *data, std::size_t end)
{
    return end >= 4 && Folded32(data + end - 4) == kPage;
}

bool RecordEndsAt(const char *data, std::size_t end)
{
    return end >= 6 && Folded32(data + end - 6) == kReco && Folded16(data + end - 2) == kRd;
}

bool OrphanEndsAt(const char *data, std::size_t end)
{
    return end >= 6 && Folded32(data + end - 6) == kOrph && Folded16(data + end - 2) == kAn;
}

bool OrphanBackversionsAround(std::string_view text, std::size_t blank)
{
    const char *data = text.data();
    return OrphanEndsAt(data, blank) && blank + 13 <= text.size()
           && Folded64(data + blank + 1) == kBackvers && Folded32(data + blank + 9) == kIons;
}

// Calls visit(index) for every blank of text at or after from, in order, until visit returns true;
// returns that index or npos. Eight bytes are tested at once.
template<class Visit>
std::size_t FindBlankWhere(std::string_view text, std::size_t from, Visit &&visit)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    const char *data = text.data();
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        const std::uint64_t x = Load64(data + i) ^ kBlanks;
        // Marks every zero byte of x; bytes above a zero byte may be marked falsely, hence the
        // check.
        std::uint64_t marks = (x - kOnes) & ~x & kHigh;
        while (marks) {
            const std::size_t index = i + static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
            if (data[index] == ' ' && visit(index))
                return index;
            marks &= marks - 1;
        }
    }
    for (; i < text.size(); ++i)
        if (data[i] == ' ' && visit(i))
            return i;
    return std::string_view::npos;
}

// Where the first "page " begins, or npos; likewise for the other phrases.
std::size_t FindPage(std::string_view text)
{
    const std::size_t blank = FindBlankWhere(
        text, 0, [&](std::size_t index) { return PageEndsAt(text.data(), index); });
    return blank == std::string_view::npos ? blank : blank - 4;
}

std::size_t FindRecord(std::string_view text)
{
    const std::size_t blank = FindBlankWhere(
        text, 0, [&](std::size_t index) { return RecordEndsAt(text.data(), index); });
    return blank == std::string_view::npos ? blank : blank - 6;
}

std::size_t FindOrphanBackversions(std::string_view text)
{
    const std::size_t blank = FindBlankWhere(
        text, 0, [&](std::size_t index) { return OrphanBackversionsAround(text, index); });
    return blank == std::string_view::npos ? blank : blank - 6;
}

std::size_t FindUse(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i + 4 <= text.size(); ++i)
        if ((Load32(text.data() + i) | kUseFold) == kUse)
            return i;
    return std::string_view::npos;
}

// Rules 1 and 2: the word behind the phrase, up to the next blank, becomes "#".
void MaskWordBehind(std::string &text, std::size_t phraseStart, std::size_t phraseLength)
{
    if (phraseStart == std::string::npos)
        return;
    const std::size_t wordStart = phraseStart + phraseLength;
    const std::size_t blank = text.find(' ', wordStart + 1);
    const std::size_t wordEnd = blank == std::string::npos ? text.size() : blank;
    text.replace(wordStart, wordEnd - wordStart, "#");
}

// Rule 3: the count in front of the phrase and the "(n in use)" behind it.
void MaskOrphanCounts(std::string &text)
{
    const std::size_t phrase = FindOrphanBackversions(text);
    if (phrase == std::string::npos)
        return;
    // The count is the word that ends right in front of the phrase's preceding character.
    std::size_t countStart = 0;
    if (phrase >= 2) {
        const std::size_t blank = text.rfind(' ', phrase - 2);
        if (blank != std::string::npos)
            countStart = blank + 1;
    }
    text.replace(countStart, phrase - countStart, "# ");
    const std::size_t movedPhrase = countStart + 2;
    const std::size_t restStart = movedPhrase + kOrphanLength + 1;
    const std::size_t use = FindUse(text, restStart);
    if (use == std::string::npos)
        return;
    text.replace(restStart, use + 4 - restStart, kInUse);
}

} // namespace

bool MayNeedMasking(std::string_view text)
{
    // Every phrase has a blank behind its first word; the text's end counts as one.
    // The last letter in front of the blank rules out most words at once.
    const char *data = text.data();
    auto wordEndsAt = [&](std::size_t end) {
        switch (data[end - 1] | 0x20) {
        case 'e':
            return PageEndsAt(data, end);
        case 'd':
            return RecordEndsAt(data, end);
        case 'n':
            return OrphanEndsAt(data, end);
        default:
            return false;
        }
    };
    if (!text.empty() && wordEndsAt(text.size()))
        return true;
    std::size_t i = 4;
#if defined(__SSE2__)
    // Sixteen places at once: a blank with "e", "d" or "n" in front of it, in either case.
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i e = _mm_set1_epi8('e');
    const __m128i d = _mm_set1_epi8('d');
    const __m128i n = _mm_set1_epi8('n');
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i before = _mm_or_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i - 1)), caseBit);
        const __m128i letters
            = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(before, e), _mm_cmpeq_epi8(before, d)),
                           _mm_cmpeq_epi8(before, n));
        for (unsigned mask = static_cast<unsigned>(
                 _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, blank), letters)));
             mask; mask &= mask - 1)
            if (wordEndsAt(i + static_cast<std::size_t>(__builtin_ctz(mask))))
                return true;
    }
#endif
    return FindBlankWhere(text, i, wordEndsAt) != std::string_view::npos;
}

void MaskNumbers(std::string &text)
{
    if (!MayNeedMasking(text))
        return;
    MaskWordBehind(text, FindPage(text), kPageLength);
    MaskWordBehind(text, FindRecord(text), kRecordLength);
    MaskOrphanCounts(text);
}

} // namespace logview
