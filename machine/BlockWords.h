#pragma once
// The address words of one block of an NC program ("G01", "X-12.5", "N1234"), read the way a
// control reads them: nothing inside a comment "( ... )" or after ";" counts, and a letter is an
// address only when a number follows it at once and no letter stands right before it (so the
// "O" of a macro's "GOTO10" is not an O-number).
#include <optional>
#include <string_view>
#include <vector>

namespace vorpel {

struct BlockWord {
    char letter = 0;         // upper case
    std::string_view number; // as written: sign, digits and decimal point
};

std::vector<BlockWord> blockWords(std::string_view block);

// The word's value when it is a whole number (an optional sign and digits only).
std::optional<long long> wordInteger(const BlockWord& word);

// A motion block moves an axis: a G0 to G3 word, or an X, Y or Z word.
bool isMotionBlock(std::string_view block);

// The lines of a program, each with its own line end ("\r\n", "\n" or "\r") kept.
std::vector<std::string_view> programLines(std::string_view program);

} // namespace vorpel
