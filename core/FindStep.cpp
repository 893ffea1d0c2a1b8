#include "core/FindStep.h"

#include "core/Cp932Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace vorpel {

namespace {

// Upper-casing as byte tables, built once from cp932::upperCase so that the search can never
// disagree with it. The search then upper-cases line bytes on the fly, without copying a line:
// a list of a million lines is scanned without a single allocation.
class UpperTables {
public:
    UpperTables()
    {
        for (unsigned b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            single_[b] = static_cast<unsigned char>(cp932::upperCase(std::string_view(&c, 1))[0]);
        }
        for (unsigned lead = 0; lead < 256; ++lead) {
            if (!cp932::isLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (unsigned trail = 0; trail < 256; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string upper = cp932::upperCase(std::string_view(pair, 2));
                const auto high = static_cast<unsigned char>(upper[0]);
                const auto low = static_cast<unsigned char>(upper[1]);
                pairs_[pairIndex(lead, trail)] = static_cast<std::uint16_t>((high << 8) | low);
            }
        }
    }

    // Compares each code of sameCharacter as the code it stands for.
    void foldSameCharacters(std::span<const cp932::SameCharacterCode> sameCharacter)
    {
        for (const cp932::SameCharacterCode& same : sameCharacter) {
            const unsigned lead = same.code >> 8;
            const unsigned writtenLead = same.writtenAs >> 8;
            if (!cp932::isLeadByte(static_cast<unsigned char>(lead))
                || !cp932::isLeadByte(static_cast<unsigned char>(writtenLead)))
                continue;
            pairs_[pairIndex(lead, same.code & 0xFF)] =
                pairs_[pairIndex(writtenLead, same.writtenAs & 0xFF)];
        }
    }

    // The text as the search compares it: upper-cased, with the codes folded, split into
    // characters by pairs.
    std::string compared(std::string_view text, const cp932::PairRule* pairs) const
    {
        std::string result(text);
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        std::size_t length = 1;
        for (std::size_t i = 0; i < result.size(); i += length) {
            const auto c = static_cast<unsigned char>(result[i]);
            length = cp932::charLength(bytes, text.size(), i, pairs);
            if (length == 2) {
                const std::uint16_t upper = pair(c, static_cast<unsigned char>(result[i + 1]));
                result[i] = static_cast<char>(upper >> 8);
                result[i + 1] = static_cast<char>(upper & 0xFF);
            } else {
                result[i] = static_cast<char>(single(c));
            }
        }
        return result;
    }

    unsigned char single(unsigned char c) const { return single_[c]; }
    // The upper-cased double-byte character: high byte lead, low byte trail.
    std::uint16_t pair(unsigned char lead, unsigned char trail) const
    {
        return pairs_[pairIndex(lead, trail)];
    }

private:
    // Lead bytes are 0x81-0x9F and 0xE0-0xFC: 60 rows of 256 trails.
    static std::size_t pairIndex(unsigned lead, unsigned trail)
    {
        const unsigned row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F;
        return row * 256 + trail;
    }

    std::array<unsigned char, 256> single_{};
    std::array<std::uint16_t, 60 * 256> pairs_{};
};

const UpperTables& upperTables()
{
    static const UpperTables tables;
    return tables;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// Non-zero when some byte of word is zero.
constexpr std::uint64_t hasZeroByte(std::uint64_t word)
{
    return (word - kOnes) & ~word & kHighs;
}

// Tests lines for the upper-cased find text.
//
// A line is scanned eight bytes at a time for the bytes that can begin a match; only there is
// the upper-cased text compared and, for a full match, the character boundary established by
// walking the characters from the last boundary. Most lines cost one pass.
class LineMatcher {
public:
    LineMatcher(std::string_view findText, std::span<const cp932::SameCharacterCode> sameCharacter,
                const cp932::PairRule* pairs)
        : tables_(upperTables()), pairs_(pairs)
    {
        tables_.foldSameCharacters(sameCharacter);
        needle_ = tables_.compared(findText, pairs_);
        if (needle_.empty())
            return;
        const auto first = static_cast<unsigned char>(needle_[0]);
        int distinct = 0;
        for (unsigned b = 0; b < 256; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            bool starts = tables_.single(byte) == first;
            for (unsigned trail = 0; !starts && cp932::isLeadByte(byte) && trail < 256; ++trail)
                starts = (tables_.pair(byte, static_cast<unsigned char>(trail)) >> 8) == first;
            if (!starts)
                continue;
            startBytes_[b] = true;
            if (distinct < 2)
                wordPatterns_[distinct] = kOnes * b;
            ++distinct;
        }
        if (distinct == 1)
            wordPatterns_[1] = wordPatterns_[0];
        wordScan_ = distinct <= 2;
    }

    bool matches(std::string_view line) const
    {
        const std::size_t m = needle_.size();
        if (m == 0 || line.size() < m)
            return false;
        const auto* text = reinterpret_cast<const unsigned char*>(line.data());
        const std::size_t end = line.size() - m + 1; // a match starts before end
        std::size_t boundary = 0;
        for (std::size_t p = nextStart(text, 0, end); p < end; p = nextStart(text, p + 1, end)) {
            // The comparison, which fails fast, goes first; only a full match pays for the
            // walk that tells whether p starts a character.
            if (!matchesAt(text, line.size(), p))
                continue;
            while (boundary < p)
                boundary += cp932::charLength(text, line.size(), boundary, pairs_);
            if (boundary == p)
                return true;
        }
        return false;
    }

private:
    // First position at or after from (before end) whose byte can begin a match; end if none.
    std::size_t nextStart(const unsigned char* text, std::size_t from, std::size_t end) const
    {
        std::size_t i = from;
        if (wordScan_) {
            for (; i + 8 <= end; i += 8) {
                std::uint64_t word;
                std::memcpy(&word, text + i, 8);
                if (hasZeroByte(word ^ wordPatterns_[0]) | hasZeroByte(word ^ wordPatterns_[1]))
                    break;
            }
        }
        for (; i < end; ++i) {
            if (startBytes_[text[i]])
                return i;
        }
        return end;
    }

    // Compares the upper-cased characters from i with the needle, reading i as the start of a
    // character (the caller checks that it is one). Upper-casing keeps byte lengths, so the
    // window ends inside the line; a needle ending on the lead byte of a line character
    // compares just that byte, as a byte search of the upper-cased line would.
    bool matchesAt(const unsigned char* text, std::size_t size, std::size_t i) const
    {
        const auto* want = reinterpret_cast<const unsigned char*>(needle_.data());
        const std::size_t m = needle_.size();
        std::size_t k = 0;
        while (k < m) {
            if (cp932::charLength(text, size, i + k, pairs_) == 2) {
                const std::uint16_t upper = tables_.pair(text[i + k], text[i + k + 1]);
                if ((upper >> 8) != want[k])
                    return false;
                if (k + 1 < m && (upper & 0xFF) != want[k + 1])
                    return false;
                k += 2;
            } else {
                if (tables_.single(text[i + k]) != want[k])
                    return false;
                ++k;
            }
        }
        return true;
    }

    UpperTables tables_; // a copy: the folding belongs to this search
    const cp932::PairRule* pairs_;
    std::string needle_;
    std::array<bool, 256> startBytes_{};
    std::array<std::uint64_t, 2> wordPatterns_{};
    bool wordScan_ = false;
};

} // namespace

int findStep(const LinkLines& lines, int selected, std::string_view findText,
             FindDirection direction, std::span<const cp932::SameCharacterCode> sameCharacter,
             const cp932::PairRule* pairs)
{
    const LineMatcher matcher(findText, sameCharacter, pairs);
    const int count = static_cast<int>(lines.size());
    if (direction == FindDirection::Down) {
        for (int i = std::max(selected + 1, 0); i < count; ++i) {
            if (matcher.matches(lines[static_cast<std::size_t>(i)]))
                return i;
        }
        return -1;
    }
    // Up: the selected last line is itself examined first; any other selection starts above.
    int start = selected == count - 1 ? selected : selected - 1;
    start = std::min(start, count - 1);
    for (int i = start; i >= 0; --i) {
        if (matcher.matches(lines[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

} // namespace vorpel
