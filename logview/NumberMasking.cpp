#include "logview/NumberMasking.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace logview {
namespace {

// Each phrase holds a blank; searching from blank to blank skips most of a text at once.
struct Phrase
{
    std::string_view lower;  // the phrase in lower case
    std::size_t blankOffset; // where its blank stands
};

constexpr Phrase kPage{"page ", 4};
constexpr Phrase kRecord{"record ", 6};
constexpr Phrase kOrphan{"orphan backversions", 6};
constexpr std::string_view kUseLower = "use)";
constexpr std::string_view kInUse = "(# in use)";

// Compares ignoring the case of ASCII letters; lower must hold lower-case letters and other bytes.
// Setting bit 5 folds exactly the two cases of a letter onto its lower case; other bytes of lower are
// compared as they are.
bool EqualsLowerNoCase(const char *text, std::string_view lower)
{
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const char expected = lower[i];
        const char actual = (expected >= 'a' && expected <= 'z') ? static_cast<char>(text[i] | 0x20)
                                                                 : text[i];
        if (actual != expected)
            return false;
    }
    return true;
}

std::uint64_t Load64(const char *bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Calls visit(index) for every blank of text at or after from, in order, until visit returns true;
// returns that index or npos. Eight bytes are tested at once.
template <class Visit>
std::size_t FindBlankWhere(std::string_view text, std::size_t from, Visit &&visit)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    const char *data = text.data();
    std::size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        const std::uint64_t x = Load64(data + i) ^ kBlanks;
        // Marks every zero byte of x; bytes above a zero byte may be marked falsely, hence the check.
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

bool PhraseAt(std::string_view text, std::size_t blank, const Phrase &phrase)
{
    if (blank < phrase.blankOffset)
        return false;
    const std::size_t start = blank - phrase.blankOffset;
    return start + phrase.lower.size() <= text.size()
           && EqualsLowerNoCase(text.data() + start, phrase.lower);
}

// The first place at or after from where the phrase begins, or npos.
std::size_t FindPhrase(std::string_view text, const Phrase &phrase, std::size_t from = 0)
{
    const std::size_t blank = FindBlankWhere(text, from + phrase.blankOffset, [&](std::size_t index) {
        return PhraseAt(text, index, phrase);
    });
    return blank == std::string_view::npos ? blank : blank - phrase.blankOffset;
}

std::size_t FindUse(std::string_view text, std::size_t from)
{
    for (std::size_t i = from; i + kUseLower.size() <= text.size(); ++i)
        if (EqualsLowerNoCase(text.data() + i, kUseLower))
            return i;
    return std::string_view::npos;
}

// One quick pass that tells whether any rule may apply; most texts hold none of the phrases.
bool MayHoldPhrase(std::string_view text)
{
    return FindBlankWhere(text, 0,
                          [&](std::size_t blank) {
                              return PhraseAt(text, blank, kPage) || PhraseAt(text, blank, kRecord)
                                     || PhraseAt(text, blank, kOrphan);
                          })
           != std::string_view::npos;
}

// Rules 1 and 2: the word behind the phrase, up to the next blank, becomes "#".
void MaskWordBehind(std::string &text, const Phrase &phrase)
{
    const std::size_t start = FindPhrase(text, phrase);
    if (start == std::string::npos)
        return;
    const std::size_t wordStart = start + phrase.lower.size();
    const std::size_t blank = text.find(' ', wordStart + 1);
    const std::size_t wordEnd = blank == std::string::npos ? text.size() : blank;
    text.replace(wordStart, wordEnd - wordStart, "#");
}

// Rule 3: the count in front of the phrase and the "(n in use)" behind it.
void MaskOrphanCounts(std::string &text)
{
    const std::size_t phrase = FindPhrase(text, kOrphan);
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
    const std::size_t restStart = movedPhrase + kOrphan.lower.size() + 1;
    const std::size_t use = FindUse(text, restStart);
    if (use == std::string::npos)
        return;
    text.replace(restStart, use + kUseLower.size() - restStart, kInUse);
}

} // namespace

void MaskNumbers(std::string &text)
{
    if (!MayHoldPhrase(text))
        return;
    MaskWordBehind(text, kPage);
    MaskWordBehind(text, kRecord);
    MaskOrphanCounts(text);
}

} // namespace logview
