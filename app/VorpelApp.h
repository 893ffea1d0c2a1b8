#pragma once
#include <functional>

class QMainWindow;

namespace vorpel {

// The whole program: instance guard, application, windows, event loop. Returns 0; --help and
// --version print their text and return 0 at once (1 when standard output cannot take it).
// afterShow, when given, runs once the main window has been shown (the start-up benchmark
// uses it to end the run there).
int runVorpel(int argc, char** argv, const std::function<void(QMainWindow&)>& afterShow = {});

} // namespace vorpel
