#pragma once
// Every signal that would end the process (system/EndingSignals: Ctrl+C, SIGTERM, SIGHUP,
// SIGQUIT, ...) asks a running command to stop at the next file instead: the file being written
// is discarded, nothing partial is left, what was written is recorded, and the exit code tells
// which signal. A closed pipe on the output is no such request: the write fails with EPIPE.
namespace vorpel {

// Installs the handlers.
void installStopSignals();
// 0, or the last signal that asked to stop.
int receivedStopSignal();

} // namespace vorpel
