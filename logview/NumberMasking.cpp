#include "logview/NumberMasking.h"

#include "logview/LogBytes.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::string_view kInUse = "(# in use)";
constexpr std::size_t kPageLength = 5; // "page "
constexpr std::size_t kRecordLength = 7; // "record "
constexpr std::size_t kOrphanLength = 19; // "orphan backversions"

// Words of lower-case letters, and words of text folded to lower case: setting bit 5 maps exactly
// the two cases of a letter onto its lower case, so comparing a folded word with a word of letters
// ignores the case of ASCII letters and nothing else.
std::uint32_t load32(const char *bytes)
{
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint16_t load16(const char *bytes)
{
    std::uint16_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint32_t folded32(const char *bytes)
{
    return load32(bytes) | 0x20202020u;
}

std::uint16_t folded16(const char *bytes)
{
    return static_cast<std::uint16_t>(load16(bytes) | 0x2020u);
}

std::uint64_t folded64(const char *bytes)
{
    return Load64(bytes) | 0x2020202020202020ULL;
}

const std::uint32_t kPage = load32("page");
const std::uint32_t kReco = load32("reco");
const std::uint16_t kRd = load16("rd");
const std::uint32_t kOrph = load32("orph");
const std::uint16_t kAn = load16("an");
const std::uint64_t kBackvers = Load64("backvers");
const std::uint32_t kIons = load32("ions");
const std::uint32_t kUse = load32("use)");
const std::uint32_t kUseFold = load32("\x20\x20\x20\x00"); // ")" is no letter

// Whether "page", "record" or "orphan" ends right in front of place end of text.
bool pageEndsAt(const char *data, std::size_t end)
{
    return end >= 4 && folded32(data + end - 4) == kPage;
}

bool recordEndsAt(const char *data, std::size_t end)
{
    return end >= 6 && folded32(data + end - 6) == kReco && folded16(data + end - 2) == kRd;
}

bool orphanEndsAt(const char *data, std::size_t end)
{
    return end >= 6 && folded32(data + end - 6) == kOrph && folded16(data + end - 2) == kAn;
}

bool orphanBackversionsAround(std::string_view text, std::size_t blank)
{
    const char *data = text.data();
    return orphanEndsAt(data, blank) && blank + 13 <= text.size()
           && folded64(data + blank + 1) == kBackvers && folded32(data + blank + 9) == kIons;
}

enum PhraseWord : unsigned { kNoWord, kPageWord, kRecordWord, kOrphanWord };

// Which phrase's first word ends right in front of place end (end >= 1).
inline __attribute__((always_inline)) PhraseWord wordEndingAt(const char *data, std::size_t end)
{
    switch (data[end - 1] | 0x20) {
    case 'e':
        return pageEndsAt(data, end) ? kPageWord : kNoWord;
    case 'd':
        return recordEndsAt(data, end) ? kRecordWord : kNoWord;
    case 'n':
        return orphanEndsAt(data, end) ? kOrphanWord : kNoWord;
    default:
        return kNoWord;
    }
}

// Calls visit(index) for every blank of text at or after from that has "ge", "rd" or "an" (in
// either case) in front of it, in order, until visit returns true; returns that index or npos.
// Every phrase word ends so ("page", "record", "orphan"), which rules out most blanks at once; and
// as each has four letters at least, no blank in front of place 4 can follow one.
template<class Visit>
std::size_t findWordEnd(std::string_view text, std::size_t from, Visit &&visit)
{
    const char *data = text.data();
    const std::size_t size = text.size();
    std::size_t i = std::max<std::size_t>(from, 4);
    auto endsWell = [](char last, char before) {
        const char a = static_cast<char>(before | 0x20);
        const char b = static_cast<char>(last | 0x20);
        return (a == 'g' && b == 'e') || (a == 'r' && b == 'd') || (a == 'a' && b == 'n');
    };
#if defined(__SSE2__)
    // Sixteen places at once; the last window reaches back over places already looked at.
    if (size >= 20) {
        const __m128i blank = _mm_set1_epi8(' ');
        const __m128i caseBit = _mm_set1_epi8(0x20);
        auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        auto candidates = [&](std::size_t at) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            const __m128i last = _mm_or_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at - 1)), caseBit);
            const __m128i before = _mm_or_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at - 2)), caseBit);
            const __m128i endings
                = _mm_or_si128(_mm_or_si128(_mm_and_si128(is(before, 'g'), is(last, 'e')),
                                            _mm_and_si128(is(before, 'r'), is(last, 'd'))),
                               _mm_and_si128(is(before, 'a'), is(last, 'n')));
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, blank), endings)));
        };
        auto visitAll = [&](std::size_t at, unsigned mask) {
            for (; mask; mask &= mask - 1) {
                const std::size_t index = at + static_cast<std::size_t>(__builtin_ctz(mask));
                if (visit(index))
                    return index;
            }
            return std::string_view::npos;
        };
        for (; i + 16 <= size; i += 16)
            if (const unsigned mask = candidates(i))
                if (const std::size_t found = visitAll(i, mask); found != std::string_view::npos)
                    return found;
        if (i < size) {
            const std::size_t at = size - 16;
            return visitAll(at, candidates(at) & (~0u << (i - at)));
        }
        return std::string_view::npos;
    }
#endif
    for (; i < size; ++i)
        if (data[i] == ' ' && endsWell(data[i - 1], data[i - 2]) && visit(i))
            return i;
    return std::string_view::npos;
}

// Where the first "page ", "record " and "orphan backversions" begin (npos where there is none),
// found in one pass.
struct PhrasePlaces
{
    std::size_t page = std::string::npos;
    std::size_t record = std::string::npos;
    std::size_t orphan = std::string::npos;

    bool Any() const
    {
        return page != std::string::npos || record != std::string::npos
               || orphan != std::string::npos;
    }
};

PhrasePlaces findPhrases(std::string_view text)
{
    PhrasePlaces places;
    findWordEnd(text, 1, [&](std::size_t blank) {
        switch (wordEndingAt(text.data(), blank)) {
        case kPageWord:
            if (places.page == std::string::npos)
                places.page = blank - 4;
            break;
        case kRecordWord:
            if (places.record == std::string::npos)
                places.record = blank - 6;
            break;
        case kOrphanWord:
            if (places.orphan == std::string::npos && orphanBackversionsAround(text, blank))
                places.orphan = blank - 6;
            break;
        case kNoWord:
            break;
        }
        return places.page != std::string::npos && places.record != std::string::npos
               && places.orphan != std::string::npos;
    });
    return places;
}

// The phrases of text followed by one blank: a phrase word that ends the text comes behind all
// others. ("orphan" there would need "backversions" behind it.)
PhrasePlaces findPhrasesWithBlankBehind(std::string_view text)
{
    PhrasePlaces places = findPhrases(text);
    if (text.empty())
        return places;
    const std::size_t size = text.size();
    const PhraseWord last = wordEndingAt(text.data(), size);
    if (last == kPageWord && places.page == std::string::npos)
        places.page = size - 4;
    else if (last == kRecordWord && places.record == std::string::npos)
        places.record = size - 6;
    return places;
}

std::size_t findUse(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i + 4 <= text.size(); ++i)
        if ((load32(text.data() + i) | kUseFold) == kUse)
            return i;
    return std::string_view::npos;
}

// A part of the text that a rule replaced: [start, end) became length bytes.
struct Replaced
{
    std::size_t start = std::string::npos;
    std::size_t end = 0;
    std::size_t length = 0;
};

// Where a phrase of size bytes that began at place stands after the replacement, or npos when the
// replacement touched it. A replacement only ever leaves "#", blanks and the text it had: it can
// move or spoil the phrases of the text but never make a new one.
std::size_t placeAfter(std::size_t place, std::size_t size, const Replaced &replaced)
{
    if (place == std::string::npos || replaced.start == std::string::npos
        || place + size <= replaced.start)
        return place;
    if (place >= replaced.end)
        return place - (replaced.end - replaced.start) + replaced.length;
    return std::string::npos;
}

// Rules 1 and 2: the word behind the phrase, up to the next blank, becomes "#".
Replaced maskWordBehind(std::string &text, std::size_t phraseStart, std::size_t phraseLength)
{
    if (phraseStart == std::string::npos)
        return {};
    const std::size_t wordStart = phraseStart + phraseLength;
    const std::size_t blank = text.find(' ', wordStart + 1);
    const std::size_t wordEnd = blank == std::string::npos ? text.size() : blank;
    text.replace(wordStart, wordEnd - wordStart, "#");
    return {wordStart, wordEnd, 1};
}

// Rule 3: the count in front of the phrase and the "(n in use)" behind it.
void maskOrphanCounts(std::string &text, std::size_t phrase)
{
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
    const std::size_t use = findUse(text, restStart);
    if (use == std::string::npos)
        return;
    text.replace(restStart, use + 4 - restStart, kInUse);
}

// The rules, given where their phrases stand in text. Where a rule's replacement touched a later
// rule's phrase, that rule looks for its phrase again in the text as it now is.
void applyRules(std::string &text, const PhrasePlaces &places)
{
    const Replaced page = maskWordBehind(text, places.page, kPageLength);
    std::size_t record = placeAfter(places.record, kRecordLength, page);
    if (record == std::string::npos && places.record != std::string::npos)
        record = findPhrases(text).record;
    const Replaced recordWord = maskWordBehind(text, record, kRecordLength);
    std::size_t orphan
        = placeAfter(placeAfter(places.orphan, kOrphanLength, page), kOrphanLength, recordWord);
    if (orphan == std::string::npos && places.orphan != std::string::npos)
        orphan = findPhrases(text).orphan;
    maskOrphanCounts(text, orphan);
}

} // namespace

void MaskNumbers(std::string &text)
{
    applyRules(text, findPhrases(text));
}

bool MaskLineWithBlank(std::string_view line, std::string &masked)
{
    const PhrasePlaces places = findPhrasesWithBlankBehind(line);
    if (!places.Any())
        return false;
    masked.assign(line);
    masked += ' ';
    applyRules(masked, places);
    return true;
}
