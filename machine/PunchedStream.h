#pragma once
// What a control punches out over RS-232, cut into programs. The line carries leader NULs, DC
// codes (DC1 to DC4, which are also XON and XOFF) and one program or several, each between "%"
// marks. A program is kept from its opening "%" to its closing "%", both included, with its
// line ends as they came; the bytes between programs (line ends, leader, noise before the first
// "%") are no program's. A "%" inside a comment "( ... )" is the comment's, not a mark. A program
// whose closing "%" never came is kept too, marked incomplete, so the caller can save it where
// nobody takes it for a whole program.
#include "machine/MachineChannel.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class SerialPort;

struct PunchedProgram {
    std::string bytes;
    // Its closing "%" arrived and the line damaged none of its bytes: only then is it a program.
    bool complete = false;
    // Bytes the line damaged (a parity error, a break) in it or in the noise just before it;
    // they are kept as they came.
    std::size_t damaged = 0;
};

// Takes bytes as they arrive, in pieces of any size.
class PunchedSplitter {
public:
    PunchedSplitter() = default;
    // parityMarked: the bytes come from a port that marks damaged bytes (SerialPort::parityMarked).
    explicit PunchedSplitter(bool parityMarked) : parityMarked_(parityMarked) {}

    void feed(std::string_view bytes);
    // The programs whose closing "%" has arrived, damaged or not.
    std::size_t closedCount() const { return closed_.size(); }
    // Every program in order: the closed ones, then the one still open (incomplete), if any.
    std::vector<PunchedProgram> programs() const;

private:
    void take(char c);

    enum class Mark { None, Escape, Damaged }; // after "\377", after "\377 \0"

    bool parityMarked_ = false;
    Mark mark_ = Mark::None;
    std::vector<PunchedProgram> closed_;
    std::string open_;
    std::size_t damaged_ = 0; // in the open program, or in the noise before the next
    bool inProgram_ = false;
    bool inComment_ = false;
};

// A whole stream at once.
std::vector<PunchedProgram> splitPunched(std::string_view stream, bool parityMarked = false);

struct PunchedWait {
    int firstByteSeconds = 30; // for the control to start punching
    int quietSeconds = 30;     // without a byte, once it has started: the punching is over
    std::size_t count = 0;     // programs to wait for; 0: until the line is quiet
};

// Receives from an open port until count programs are closed or the line stays quiet; the
// programs (complete or not) are left in programs even when the receive fails or is stopped.
// progress gets the bytes received so far; false stops at once (ChannelErrorKind::Stopped).
ChannelStatus receivePunched(SerialPort& port, const PunchedWait& wait,
                             std::vector<PunchedProgram>& programs,
                             const ChannelProgress& progress);

// The name a received program is saved under: "O", the digits of its first O-number (an "O" or
// ":" word outside comments), then extension. Only those digits come from the bytes, never a
// path; none when the program has no O-number.
std::optional<std::string> punchedProgramName(std::string_view program, std::string_view extension);

} // namespace vorpel
