/*
 * Breaks NC program text into lines and a line into letter-and-number words, in one pass from left
 * to right. blockWords does the scanning, wordInteger turns one word's text into a value, and
 * isMotionBlock uses both to classify a line. The numbers and lines returned are views into the
 * caller's text, which must outlive them.
 */
#include "machine/BlockWords.h"

#include <limits>

namespace vorpel {
namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Length of a number written at the start of text: [+-] digits and at most one point, with at
// least one digit.
std::size_t numberLength(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i]))
            digit = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // A sign or point alone is no number; "1.2.3" stops at its second point and gives 3.
    return digit ? i : 0;
}

} // namespace

std::vector<BlockWord> blockWords(std::string_view block)
{
    std::vector<BlockWord> words;
    char previous = 0;
    for (std::size_t i = 0; i < block.size();) {
        const char c = block[i];
        if (c == '(') {
            const std::size_t close = block.find(')', i);
            // An unclosed comment swallows the rest of the block.
            if (close == std::string_view::npos)
                break;
            i = close + 1;
            previous = ')';
            continue;
        }
        if (c == ';' || c == '\r' || c == '\n')
            break;
        if (isLetter(c) && !isLetter(previous)) {
            const std::size_t length = numberLength(block.substr(i + 1));
            if (length > 0) {
                words.push_back({upper(c), block.substr(i + 1, length)});
                i += 1 + length;
                // The number's last character is never a letter, so in "G01X5" the X right behind
                // the 1 starts a word of its own.
                previous = block[i - 1];
                continue;
            }
        }
        previous = c;
        ++i;
    }
    return words;
}

std::optional<long long> wordInteger(const BlockWord& word)
{
    std::string_view text = word.number;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        // Refuses before the next digit could overflow: value * 10 + 9 must still fit.
        if (value > (std::numeric_limits<long long>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

bool isMotionBlock(std::string_view block)
{
    for (const BlockWord& word : blockWords(block)) {
        if (word.letter == 'X' || word.letter == 'Y' || word.letter == 'Z')
            return true;
        if (word.letter == 'G') {
            // "G01" reads as 1 and counts; "G1.5" has no whole value and "G28" is out of range.
            const std::optional<long long> code = wordInteger(word);
            if (code && *code >= 0 && *code <= 3)
                return true;
        }
    }
    return false;
}

std::vector<std::string_view> programLines(std::string_view program)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < program.size(); ++i) {
        if (program[i] == '\n' || program[i] == '\r') {
            // Takes "\r\n" as one line end; otherwise its "\n" would become a line of its own and
            // shift the line numbers.
            if (program[i] == '\r' && i + 1 < program.size() && program[i + 1] == '\n')
                ++i;
            lines.push_back(program.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    // A last line without a line end still counts; after a final line end nothing is left, so no
    // empty line is added.
    if (start < program.size())
        lines.push_back(program.substr(start));
    return lines;
}

} // namespace vorpel
