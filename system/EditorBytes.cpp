#include "system/EditorBytes.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorpel {
namespace {

using Units = std::u16string_view;

// Beyond this many differing lines (or characters within one line), or this many comparisons,
// the diff gives up and the rest is matched more simply: its cost grows with the product of the
// length and the differences, and a text changed that much was mostly retyped. A save stays
// well under a second.
constexpr int kMaxLineEdits = 1000;
constexpr int kMaxCharEdits = 2000;
constexpr long long kMaxDiffSteps = 50'000'000;

template <typename View>
std::vector<View> splitLines(View text, typename View::value_type lineFeed)
{
    std::vector<View> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(lineFeed, start);
        if (end == View::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::uint64_t hashOf(Units line)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char16_t unit : line)
        hash = (hash ^ unit) * 0x100000001B3ULL;
    return hash;
}

bool isAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The common subsequence of two sequences that Myers' greedy diff finds (a longest one), as
// (index in a, index in b) pairs in increasing order, for sequences of n and m items compared by
// same(i, j). Nothing when they differ in more than maxEdits insertions and deletions, or the
// search takes more than kMaxDiffSteps steps.
template <typename Same>
std::optional<std::vector<std::pair<int, int>>> commonSubsequence(int n, int m, const Same& same,
                                                                  int maxEdits)
{
    const int limit = std::min(n + m, maxEdits);
    // v[k] is the furthest x on diagonal k = x - y; the values at the start of each round d
    // (diagonals -d..d) are kept to walk the path back.
    std::vector<int> v(static_cast<std::size_t>(2 * limit + 3), 0);
    const int offset = limit + 1;
    std::vector<int> trace;
    const auto at = [&](int k) -> int& { return v[static_cast<std::size_t>(k + offset)]; };
    long long steps = 0;
    for (int d = 0; d <= limit; ++d) {
        steps += 2 * d + 1;
        for (int k = -d; k <= d; ++k)
            trace.push_back(at(k));
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            int y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
                ++steps;
            }
            if (steps > kMaxDiffSteps)
                return std::nullopt;
            at(k) = x;
            if (x < n || y < m)
                continue;
            // Walk back from the end, collecting the diagonal moves.
            std::vector<std::pair<int, int>> matches;
            int px = n;
            int py = m;
            for (int e = d; e >= 0; --e) {
                const auto kept = [&](int kk) {
                    return trace[static_cast<std::size_t>(e * e + kk + e)];
                };
                const int kk = px - py;
                int startX = 0;
                int startY = 0;
                if (e > 0) {
                    const int previousK =
                        (kk == -e || (kk != e && kept(kk - 1) < kept(kk + 1))) ? kk + 1 : kk - 1;
                    const int previousX = kept(previousK);
                    const int previousY = previousX - previousK;
                    // The move of round e ends at the start of its diagonal run.
                    startX = previousK == kk + 1 ? previousX : previousX + 1;
                    startY = startX - kk;
                    while (px > startX && py > startY)
                        matches.emplace_back(--px, --py);
                    px = previousX;
                    py = previousY;
                } else {
                    while (px > 0 && py > 0)
                        matches.emplace_back(--px, --py);
                }
            }
            std::reverse(matches.begin(), matches.end());
            return matches;
        }
    }
    return std::nullopt;
}

// Where each character of a line begins in its bytes, read as the decoder reads them.
class CharCursor {
public:
    explicit CharCursor(std::string_view bytes) : bytes_(bytes) {}

    // The code (one byte, or lead << 8 | trail) of character number unit; units only grow.
    unsigned codeOf(std::size_t unit)
    {
        while (unit_ < unit) {
            byte_ += lengthAt(byte_);
            ++unit_;
        }
        const auto first = static_cast<unsigned char>(bytes_[byte_]);
        if (lengthAt(byte_) == 1)
            return first;
        return first << 8 | static_cast<unsigned char>(bytes_[byte_ + 1]);
    }

private:
    std::size_t lengthAt(std::size_t i) const
    {
        return cp932::charLength(reinterpret_cast<const unsigned char*>(bytes_.data()),
                                 bytes_.size(), i, &cp932PairRule());
    }

    std::string_view bytes_;
    std::size_t byte_ = 0;
    std::size_t unit_ = 0;
};

// The lead bytes of the codes of the characters code page 932 has more than once.
constexpr bool mayBeDuplicate(unsigned lead)
{
    return lead == 0x81 || lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xFA;
}

// For each character the loaded text writes in one code only, and not in the codec's own, that
// code: a character the user types is written the way the file writes it.
class FileCodes {
public:
    FileCodes(std::string_view bytes, Units units)
    {
        if (isAscii(bytes))
            return;
        CharCursor cursor(bytes);
        for (std::size_t i = 0; i < units.size(); ++i) {
            const unsigned code = cursor.codeOf(i);
            if (code < 0x100)
                continue;
            if (!mayBeDuplicate(code >> 8) || cp932CodesOf(units[i]).count < 2)
                continue;
            const auto [entry, added] = used_.emplace(units[i], code);
            if (!added && entry->second != code)
                entry->second = 0; // written in two ways: the file has no code of its own
        }
        for (auto& [character, code] : used_) {
            if (code == cp932CodesOf(character).codes[0])
                code = 0;
        }
    }

    unsigned preferred(char16_t c) const
    {
        if (used_.empty())
            return 0;
        const auto found = used_.find(c);
        return found == used_.end() ? 0 : found->second;
    }

private:
    std::unordered_map<char16_t, unsigned> used_;
};

struct Refused {
    Cp932Refusal reason;
    std::size_t unit; // in the line
};

// A run of characters the user did not touch: edited[newStart..] is loaded[oldStart..].
struct KeptRun {
    std::size_t newStart;
    std::size_t oldStart;
    std::size_t length;
};

// The characters of edited that are those of loaded, unchanged, in runs.
std::vector<KeptRun> keptCharacters(Units edited, Units loaded)
{
    std::vector<KeptRun> runs;
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(edited.size(), loaded.size());
    while (prefix < shorter && edited[prefix] == loaded[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix
           && edited[edited.size() - 1 - suffix] == loaded[loaded.size() - 1 - suffix])
        ++suffix;
    if (prefix > 0)
        runs.push_back({0, 0, prefix});
    const Units newMiddle = edited.substr(prefix, edited.size() - prefix - suffix);
    const Units oldMiddle = loaded.substr(prefix, loaded.size() - prefix - suffix);
    if (!newMiddle.empty() && !oldMiddle.empty()) {
        const auto matches = commonSubsequence(
            static_cast<int>(oldMiddle.size()), static_cast<int>(newMiddle.size()),
            [&](int i, int j) {
                return oldMiddle[static_cast<std::size_t>(i)]
                    == newMiddle[static_cast<std::size_t>(j)];
            },
            kMaxCharEdits);
        for (const auto& [i, j] : matches.value_or(std::vector<std::pair<int, int>>{})) {
            const std::size_t newAt = prefix + static_cast<std::size_t>(j);
            const std::size_t oldAt = prefix + static_cast<std::size_t>(i);
            if (!runs.empty() && runs.back().newStart + runs.back().length == newAt
                && runs.back().oldStart + runs.back().length == oldAt)
                ++runs.back().length;
            else
                runs.push_back({newAt, oldAt, 1});
        }
    }
    if (suffix > 0)
        runs.push_back({edited.size() - suffix, loaded.size() - suffix, suffix});
    return runs;
}

// Writes a changed line: the characters kept from the loaded line it replaced (when there is
// one) in the codes they were read with, the rest as the file or the codec writes them.
std::optional<Refused> writeChangedLine(
    std::string& out, Units edited,
    const std::optional<std::pair<Units, std::string_view>>& replaced, const FileCodes& fileCodes)
{
    Cp932Writer writer(out);
    std::vector<KeptRun> runs;
    if (replaced)
        runs = keptCharacters(edited, replaced->first);
    CharCursor cursor(replaced ? replaced->second : std::string_view());
    auto run = runs.begin();
    for (std::size_t i = 0; i < edited.size(); ++i) {
        while (run != runs.end() && run->newStart + run->length <= i)
            ++run;
        const bool kept = run != runs.end() && run->newStart <= i;
        const unsigned preferred = kept ? cursor.codeOf(run->oldStart + (i - run->newStart))
                                        : fileCodes.preferred(edited[i]);
        if (const std::optional<Cp932Refusal> refused = writer.put(edited[i], preferred))
            return Refused{*refused, i};
    }
    return std::nullopt;
}

// Which loaded line each edited line is (-1: changed), and for a changed line the loaded line
// it took the place of (-1: none).
struct LineMatches {
    std::vector<int> same;
    std::vector<int> replaced;
};

class LineMatcher {
public:
    LineMatcher(const std::vector<Units>& loaded, const std::vector<Units>& edited)
        : loaded_(loaded), edited_(edited)
    {
        loadedHashes_.reserve(loaded.size());
        for (const Units line : loaded)
            loadedHashes_.push_back(hashOf(line));
        editedHashes_.reserve(edited.size());
        for (const Units line : edited)
            editedHashes_.push_back(hashOf(line));
    }

    LineMatches match() const
    {
        const int n = static_cast<int>(loaded_.size());
        const int m = static_cast<int>(edited_.size());
        LineMatches result{std::vector<int>(static_cast<std::size_t>(m), -1),
                           std::vector<int>(static_cast<std::size_t>(m), -1)};
        std::vector<bool> used(static_cast<std::size_t>(n), false);
        const auto link = [&](int i, int j) {
            result.same[static_cast<std::size_t>(j)] = i;
            used[static_cast<std::size_t>(i)] = true;
        };
        // The lines before and after the changes, then a diff of what lies between.
        int prefix = 0;
        while (prefix < n && prefix < m && same(prefix, prefix))
            link(prefix, prefix), ++prefix;
        int suffix = 0;
        while (suffix < n - prefix && suffix < m - prefix && same(n - 1 - suffix, m - 1 - suffix))
            link(n - 1 - suffix, m - 1 - suffix), ++suffix;
        const auto middle = commonSubsequence(
            n - prefix - suffix, m - prefix - suffix,
            [&](int i, int j) { return same(prefix + i, prefix + j); }, kMaxLineEdits);
        for (const auto& [i, j] : middle.value_or(std::vector<std::pair<int, int>>{}))
            link(prefix + i, prefix + j);
        // Lines left over on both sides that read alike: moved or copied lines, or the whole
        // middle when it differed too much for the diff. In order, so that lines of equal text
        // keep their own bytes.
        std::unordered_map<std::uint64_t, std::deque<int>> unusedByHash;
        for (int i = 0; i < n; ++i) {
            if (!used[static_cast<std::size_t>(i)])
                unusedByHash[loadedHashes_[static_cast<std::size_t>(i)]].push_back(i);
        }
        for (int j = 0; j < m && !unusedByHash.empty(); ++j) {
            if (result.same[static_cast<std::size_t>(j)] >= 0)
                continue;
            const auto found = unusedByHash.find(editedHashes_[static_cast<std::size_t>(j)]);
            if (found == unusedByHash.end())
                continue;
            std::deque<int>& candidates = found->second;
            const auto match = std::find_if(candidates.begin(), candidates.end(),
                                            [&](int i) { return same(i, j); });
            if (match != candidates.end()) {
                link(*match, j);
                candidates.erase(match);
            }
        }
        pairChangedLines(result, used);
        return result;
    }

private:
    bool same(int i, int j) const
    {
        return loadedHashes_[static_cast<std::size_t>(i)]
            == editedHashes_[static_cast<std::size_t>(j)]
            && loaded_[static_cast<std::size_t>(i)] == edited_[static_cast<std::size_t>(j)];
    }

    // Each run of changed lines between two kept ones replaces the loaded lines left between
    // them: each changed line is paired, in order, with the one of them it has most in common
    // with at its start and end.
    void pairChangedLines(LineMatches& result, const std::vector<bool>& used) const
    {
        const int n = static_cast<int>(loaded_.size());
        const int m = static_cast<int>(edited_.size());
        int nextLoaded = 0; // the first loaded line after the last kept one
        for (int j = 0; j < m;) {
            if (const int i = result.same[static_cast<std::size_t>(j)]; i >= 0) {
                nextLoaded = std::max(nextLoaded, i + 1);
                ++j;
                continue;
            }
            int end = j;
            while (end < m && result.same[static_cast<std::size_t>(end)] < 0)
                ++end;
            int stop = n; // the next kept line's loaded line
            for (int k = end; k < m; ++k) {
                if (result.same[static_cast<std::size_t>(k)] >= nextLoaded) {
                    stop = result.same[static_cast<std::size_t>(k)];
                    break;
                }
            }
            int from = nextLoaded;
            for (; j < end; ++j) {
                int best = -1;
                std::size_t bestScore = 0;
                for (int i = from; i < stop && i < from + 16; ++i) {
                    if (used[static_cast<std::size_t>(i)])
                        continue;
                    const std::size_t score = sharedEnds(loaded_[static_cast<std::size_t>(i)],
                                                         edited_[static_cast<std::size_t>(j)]);
                    if (best < 0 || score > bestScore) {
                        best = i;
                        bestScore = score;
                    }
                }
                if (best < 0)
                    continue;
                result.replaced[static_cast<std::size_t>(j)] = best;
                from = best + 1;
            }
            nextLoaded = std::max(nextLoaded, from);
        }
    }

    static std::size_t sharedEnds(Units a, Units b)
    {
        const std::size_t shorter = std::min(a.size(), b.size());
        std::size_t prefix = 0;
        while (prefix < shorter && a[prefix] == b[prefix])
            ++prefix;
        std::size_t suffix = 0;
        while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
            ++suffix;
        return prefix + suffix;
    }

    const std::vector<Units>& loaded_;
    const std::vector<Units>& edited_;
    std::vector<std::uint64_t> loadedHashes_;
    std::vector<std::uint64_t> editedHashes_;
};

} // namespace

EditorBytes editorFileBytes(std::u16string_view editedText, std::string_view loadedText)
{
    std::u16string loadedUnits(loadedText.size(), u'\0');
    loadedUnits.resize(decodeCp932Units(loadedText, loadedUnits.data()));
    // No trail byte is an LF, so the decoded lines are the lines of the bytes, one for one.
    const std::vector<std::string_view> loadedBytes = splitLines(loadedText, '\n');
    const std::vector<Units> loadedLines = splitLines(Units(loadedUnits), u'\n');
    const std::vector<Units> editedLines = splitLines(editedText, u'\n');

    const LineMatches matches = LineMatcher(loadedLines, editedLines).match();
    const FileCodes fileCodes(loadedText, loadedUnits);

    EditorBytes result;
    result.bytes.reserve(editedText.size() + editedText.size() / 8);
    for (std::size_t j = 0; j < editedLines.size(); ++j) {
        if (j > 0)
            result.bytes += "\r\n";
        if (const int same = matches.same[j]; same >= 0) {
            result.bytes += loadedBytes[static_cast<std::size_t>(same)];
            continue;
        }
        std::optional<std::pair<Units, std::string_view>> replaced;
        if (const int i = matches.replaced[j]; i >= 0)
            replaced.emplace(loadedLines[static_cast<std::size_t>(i)],
                             loadedBytes[static_cast<std::size_t>(i)]);
        if (const std::optional<Refused> refused =
                writeChangedLine(result.bytes, editedLines[j], replaced, fileCodes)) {
            result.bytes.clear();
            result.refusal = refused->reason;
            result.refusedAt =
                static_cast<std::size_t>(editedLines[j].data() - editedText.data()) + refused->unit;
            return result;
        }
    }
    return result;
}

} // namespace vorpel
