#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP ask a running command to stop at the next file: the file
// being written is discarded, nothing partial is left, and the exit code tells which signal.
namespace vorpel {

// Installs the handlers (and ignores SIGPIPE, so that a closed pipe on the output never kills
// the program in the middle of a file).
void installStopSignals();
// 0, or the last signal that asked to stop.
int receivedStopSignal();

} // namespace vorpel
