/*
 * Builds the text to send for a restart: it splits the program into lines, finds the restart line
 * by N word or line number, then joins the head and the rest. The result holds its own copy of the
 * bytes.
 */
#include "machine/DripFeed.h"

#include "machine/BlockWords.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vorpel {
namespace {

std::optional<std::size_t> blockLine(const std::vector<std::string_view>& lines, long long number)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const BlockWord& word : blockWords(lines[i])) {
            if (word.letter != 'N')
                continue;
            // Compared by value, so "N0010" matches 10; a word without a whole value matches no
            // number.
            if (wordInteger(word) == number)
                return i;
            break; // only a line's first N word is its block number
        }
    }
    return std::nullopt;
}

} // namespace

DripProgram dripFrom(std::string_view program, const DripStart& start)
{
    const std::vector<std::string_view> lines = programLines(program);
    std::size_t from = 0;
    if (start.kind == DripStart::Kind::Block) {
        const std::optional<std::size_t> line = blockLine(lines, start.number);
        if (!line)
            return {{},
                    "ブロック N" + std::to_string(start.number) + " がプログラムにありません。"};
        from = *line;
    } else {
        // Must come before the subtraction below, where 0 would wrap to a huge index. An empty
        // program refuses every number.
        if (start.number < 1 || static_cast<unsigned long long>(start.number) > lines.size())
            return {{},
                    std::to_string(start.number) + " 行目はありません（プログラムは "
                        + std::to_string(lines.size()) + " 行です）。"};
        from = static_cast<std::size_t>(start.number - 1);
    }

    std::size_t head = 0;
    while (head < lines.size() && !isMotionBlock(lines[head]))
        ++head;

    DripProgram drip;
    for (std::size_t i = 0; i < std::min(head, from); ++i)
        drip.bytes.append(lines[i]);
    for (std::size_t i = from; i < lines.size(); ++i)
        drip.bytes.append(lines[i]);
    return drip;
}

} // namespace vorpel
