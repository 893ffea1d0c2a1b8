#pragma once
// A file-size limit (ulimit -f) makes the system send SIGXFSZ to a process that writes past it,
// and that signal ends the process at once: a half-written temporary is left behind and the
// user is told nothing. Ignored, the write fails with EFBIG instead, which the writers report
// like any other write error, keeping the old file whole.
namespace vorpel {

// Called once at start, before anything is written.
void ignoreFileSizeSignal();

} // namespace vorpel
