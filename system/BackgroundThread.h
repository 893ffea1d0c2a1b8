#pragma once
// Threads that hash beside a copy or a join yield to the thread that moves the bytes: on a
// machine with as many busy threads as cores, the copying thread would otherwise get only its
// share of a core and the whole run would wait on it, while the hashing has time to spare.

namespace vorpel {

// Lowers the calling thread's scheduling priority (a nice value 10 above its own on Linux); the
// thread still runs whenever a core is free. Does nothing where a thread's priority cannot be
// set apart from its process's.
void yieldToForegroundThread();

} // namespace vorpel
