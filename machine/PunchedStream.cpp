/*
 * Cuts the raw bytes of a serial line into separate programs. feed resolves the parity marks and
 * passes undamaged bytes to take, which tracks whether they lie in a program and in a comment.
 * receivePunched drives a splitter from the port until the count is reached, a deadline passes or
 * something fails; splitPunched runs the same splitter over bytes already at hand.
 * punchedProgramName then derives a file name from a program's text.
 */
#include "machine/PunchedStream.h"

#include "machine/BlockWords.h"
#include "machine/SerialPort.h"

#include <algorithm>
#include <chrono>

namespace vorpel {
namespace {

// Leader and the DC codes: the control's framing and flow bytes, never part of a program.
bool isLineControl(char c)
{
    return c == '\0' || (c >= '\x11' && c <= '\x14');
}

// O-numbers longer than this are no control's: the name stays short whatever the bytes say.
constexpr std::size_t mostONumberDigits = 9;

} // namespace

void PunchedSplitter::feed(std::string_view bytes)
{
    for (const char c : bytes) {
        if (!parityMarked_) {
            take(c);
            continue;
        }
        // mark_ outlives the call, so a mark cut between two reads, \377 ending one and \0
        // starting the next, is still resolved.
        switch (mark_) {
        case Mark::None:
            if (c == '\377')
                mark_ = Mark::Escape;
            else
                take(c);
            break;
        case Mark::Escape:
            // "\377 \377" is a real \377; "\377 \0" announces a damaged byte.
            mark_ = c == '\0' ? Mark::Damaged : Mark::None;
            if (c != '\0')
                take(c);
            break;
        case Mark::Damaged:
            mark_ = Mark::None;
            ++damaged_;
            // Kept as it came (a NUL for a break), so the saved bytes show where it was; never
            // taken for a mark or a DC code.
            if (inProgram_)
                open_ += c;
            break;
        }
    }
}

void PunchedSplitter::take(char c)
{
    if (isLineControl(c))
        return;
    if (!inProgram_) {
        if (c == '%') {
            inProgram_ = true;
            inComment_ = false;
            open_.assign(1, c);
        }
        return;
    }
    open_ += c;
    if (inComment_) {
        // A line end closes a comment too; otherwise an unclosed "(" would hide a closing "%" on a
        // later line. In "%\nO1(50%)\n%" the "%" after 50 is text and the last one closes the
        // program.
        if (c == ')' || c == '\n' || c == '\r')
            inComment_ = false;
    } else if (c == '(') {
        inComment_ = true;
    } else if (c == '%') {
        closed_.push_back({std::move(open_), damaged_ == 0, damaged_});
        open_.clear();
        // Counted afresh from here, not from the next opening "%", so damage in the noise between
        // two programs makes the second one incomplete.
        damaged_ = 0;
        inProgram_ = false;
    }
}

std::vector<PunchedProgram> PunchedSplitter::programs() const
{
    std::vector<PunchedProgram> all = closed_;
    if (inProgram_)
        all.push_back({open_, false, damaged_});
    return all;
}

std::vector<PunchedProgram> splitPunched(std::string_view stream, bool parityMarked)
{
    PunchedSplitter splitter(parityMarked);
    splitter.feed(stream);
    return splitter.programs();
}

ChannelStatus receivePunched(SerialPort& port, const PunchedWait& wait,
                             std::vector<PunchedProgram>& programs, const ChannelProgress& progress)
{
    using Clock = std::chrono::steady_clock;
    constexpr int sliceMilliseconds = 50; // how soon a stop is seen
    PunchedSplitter splitter(port.parityMarked());
    std::uint64_t received = 0;
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(wait.firstByteSeconds);
    ChannelStatus status;
    for (;;) {
        std::string bytes;
        if ((status = port.readAvailable(bytes)))
            break;
        if (!bytes.empty()) {
            received += bytes.size();
            splitter.feed(bytes);
            // The first bytes end the wait for the start; from then on each arrival, leader NULs
            // included, restarts the quiet time.
            deadline = Clock::now() + std::chrono::seconds(wait.quietSeconds);
        }
        // Asked on every pass, also when nothing came, so a stop is noticed while the line is
        // silent.
        if (progress && !progress(received)) {
            status = ChannelError{ChannelErrorKind::Stopped, "受信を中止しました。"};
            break;
        }
        if (wait.count > 0 && splitter.closedCount() >= wait.count)
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Running out of time is an error only when nothing came at all; otherwise quiet is the
        // normal end and status stays empty.
        if (left <= 0) {
            if (received == 0)
                status = ChannelError{ChannelErrorKind::Timeout,
                                      port.device() + ": " + std::to_string(wait.firstByteSeconds)
                                          + " 秒待ちましたが、機械から何も届きません。"};
            break;
        }
        bool arrived = false;
        // The wait is cut to the deadline: with 20 ms left it is 20, with 3000 left it is 50 and
        // the loop looks again.
        if ((status = port.waitForInput(
                 static_cast<int>(std::min<long long>(left, sliceMilliseconds)), arrived)))
            break;
    }
    programs = splitter.programs();
    if (!status && received > 0 && programs.empty())
        status = ChannelError{ChannelErrorKind::Refused,
                              port.device() + ": " + std::to_string(received)
                                  + " バイト届きましたが、% で始まるプログラムがありません。"};
    return status;
}

std::optional<std::string> punchedProgramName(std::string_view program, std::string_view extension)
{
    for (const std::string_view line : programLines(program)) {
        // ":1234" is the ISO tape's way of writing O1234.
        std::string_view digits;
        const std::size_t first = line.find_first_not_of(" \t%");
        if (first != std::string_view::npos && line[first] == ':') {
            const std::string_view rest = line.substr(first + 1);
            digits = rest.substr(0, std::min(rest.find_first_not_of("0123456789"), rest.size()));
        }
        if (digits.empty()) {
            for (const BlockWord& word : blockWords(line)) {
                if (word.letter != 'O')
                    continue;
                // A sign or a decimal point leaves digits empty; only the line's first O word
                // counts, so the search moves to the next line.
                if (wordInteger(word)
                    && word.number.find_first_not_of("0123456789") == std::string_view::npos)
                    digits = word.number;
                break;
            }
        }
        if (digits.empty())
            continue;
        // Ten digits or more give no name at all, rather than a cut one or that of a later O word.
        if (digits.size() > mostONumberDigits)
            return std::nullopt;
        // The digits are copied as text, so leading zeros stay: ":0012" with ".nc" becomes
        // "O0012.nc".
        return "O" + std::string(digits) + std::string(extension);
    }
    return std::nullopt;
}

} // namespace vorpel
