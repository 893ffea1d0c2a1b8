#pragma once
// What the command line asks of the window program before any window: --help and --version
// are answered on standard output and the program ends, with no display needed; every other
// argument is for the main window (its link file).
#include <string>
#include <vector>

namespace vorpel {

enum class StartRequest { Windows, Help, Version };

// args without the program name. "--help" (or "-h") and "--version" count anywhere before the
// first "--"; after it, or written another way ("./--help"), an argument is a name like any
// other. Help wins over version, as in vorpel-batch.
StartRequest startRequest(const std::vector<std::string>& args);

// The text of --help; settingsPath is the settings file the program reads and writes.
std::string vorpelUsageText(const std::string& settingsPath);

// The text of --version.
std::string vorpelVersionText();

} // namespace vorpel
