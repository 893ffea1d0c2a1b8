#pragma once
// A pause that keeps the windows painting and animations turning: it waits in a local event
// loop instead of blocking the thread. Zero or less returns at once without touching the loop.
namespace vorpel {

void pauseKeepingUiAlive(int milliseconds);

} // namespace vorpel
