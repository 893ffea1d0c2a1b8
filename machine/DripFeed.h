#pragma once
// Restarting a drip-fed program part way, after a tool broke: the control needs the program's
// start ("%", its O-number, the set-up lines: work offset, tool, spindle) before the block the
// operator restarts at. So what is sent is the program's head, every line before its first
// motion block (a G0 to G3 word, or an X, Y or Z word), then the program from the restart block
// to its end. A restart at or before the first motion block is the whole program.
#include <string>
#include <string_view>

namespace vorpel {

struct DripStart {
    enum class Kind { Block, Line };
    Kind kind = Kind::Block;
    // Block: the number of the N word ("--start-at N1234": 1234); the first line whose first N
    // word has that value, written with leading zeros or not. Line: the 1-based line number.
    long long number = 0;
};

struct DripProgram {
    std::string bytes;   // what is sent; empty when the start is not found
    std::string message; // Japanese, UTF-8: why the start was not found; empty when it was
    bool found() const { return message.empty(); }
};

DripProgram dripFrom(std::string_view program, const DripStart& start);

} // namespace vorpel
