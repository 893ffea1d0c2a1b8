#pragma once
// The preflight: before any program is sent, each is checked against what the profile says the
// control takes, after the profile's line ends and "%" are applied, so that nothing is sent when
// the control would refuse a program (or run it mangled). One row per program; the send goes
// ahead only when no row is refused.
#include "machine/MachineProfile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

enum class PreflightVerdict { Ok, Warning, Refused };

struct PreflightFinding {
    PreflightVerdict verdict = PreflightVerdict::Ok;
    std::string message; // Japanese, UTF-8; names the line and column where there is one
};

struct PreflightRow {
    std::string listed;     // the program as the list names it (UTF-8, for the table)
    std::string targetName; // the name it gets at the control (UTF-8)
    std::optional<int> oNumber; // the first O (or ":") word of the program
    std::uint64_t bytes = 0;    // after line ends and "%"
    PreflightVerdict verdict = PreflightVerdict::Ok; // the worst of its findings
    std::vector<PreflightFinding> findings;
};

// A program's bytes as they go over the wire: the profile's line ends, and "%" lines at start
// and end when the profile asks for them and the program lacks them.
std::string frameProgram(const MachineProfile& profile, std::string fileBytes);

// The first O-number of framed program bytes: the first "O" or ":" word followed by digits,
// outside comments; none when there is none.
std::optional<int> programONumber(std::string_view programBytes);

// One program's row: listedName is the name from the list's line (UTF-8; its last path
// component is the "asis" target name), programBytes what frameProgram made.
PreflightRow preflightProgram(const MachineProfile& profile, std::string_view listedName,
                              std::string_view programBytes);

// The rows of a whole list: marks every row whose target name another row also has (ignoring
// ASCII case where the channel does) as refused, naming the other.
void markTargetClashes(const MachineProfile& profile, std::vector<PreflightRow>& rows);

// Whether any row is refused: then nothing is sent.
bool anyRefused(const std::vector<PreflightRow>& rows);

} // namespace vorpel
