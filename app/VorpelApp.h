#pragma once

namespace vorpel {

// The whole program: instance guard, application, windows, event loop. Always returns 0.
int runVorpel(int argc, char** argv);

} // namespace vorpel
