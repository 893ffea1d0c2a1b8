#pragma once
// The pauses that pace the scan window and the copy. The program uses the defaults; tests set
// them to zero.
namespace vorpel {

struct Pacing {
    int scanStartMs = 500;      // from showing the scan window to the scan
    int afterFoundFileMs = 250; // after each file found
    int afterLastLineMs = 1000; // after the last line, before the window closes
    int beforeCopyMs = 100;     // before the copy starts

    static constexpr Pacing none() { return Pacing{0, 0, 0, 0}; }
};

} // namespace vorpel
