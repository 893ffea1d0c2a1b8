#pragma once
// vorpel-batch: the check, copy and join of a link list from a terminal or a script, with the
// windows' rules and no window.
#include "system/SettingsPlace.h"
#include "system/TransferHistory.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorpel {

class SystemCalls;

// Exit codes a script can rely on; a run stopped by a signal exits with 128 + the signal.
enum BatchExit : int {
    kExitDone = 0,       // every listed file exists / was copied / was joined
    kExitIncomplete = 1, // a file was missing, failed or kept, or the command could not run
    kExitUsage = 2,      // a usage error, or the list (or --settings file) cannot be read
};

struct BatchEnvironment {
    SystemCalls& system;
    std::string executablePath; // host path of vorpel-batch: it looks for the settings beside it
    std::string homeFolder;     // C: when the settings map no drives
    std::ostream& out;
    std::ostream& err;
    bool progressBar = false; // standard error is a terminal
    // 0, or the signal that asks the run to stop; asked between files.
    std::function<int()> stopSignal;
    // Where the settings file lies when the program's folder is not the user's to write.
    ConfigEnvironment config{};
    // The system's reason (errno) when writing to out failed; none when out cannot tell.
    std::function<int()> outputError = {};
    // The terminal's width in columns, asked at each redraw of the progress bar so that it
    // follows a resize; none or 0: 80.
    std::function<int()> terminalColumns = {};
    // Standard output's width in columns when it is a terminal, else 0 (or none): tables are
    // then wrapped by the program, a name or message never broken where the screen's edge falls.
    std::function<int()> outputColumns = {};
    // The transfer history copies and joins are recorded in, verify and history read; none:
    // nothing recorded (verify then knows of no transfer).
    std::optional<HistoryPlace> history{};
    // Standard output is a terminal: what is written for a program to read (a manifest) is
    // shown with its control bytes made visible instead.
    bool outputIsTerminal = false;
};

// args without the program name; returns the exit code.
int runBatch(const std::vector<std::string>& args, const BatchEnvironment& env);

// The process: signals, the real system calls, standard output and error.
int runBatchProcess(int argc, char** argv);

// The settings file the windows use: "vorpel.INI" in the folder settingsFolderFor chooses for
// the folder of vorpel-batch, which is installed beside vorpel.
std::string defaultBatchSettingsPath(const BatchEnvironment& env);

} // namespace vorpel
