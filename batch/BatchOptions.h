#pragma once
// vorpel-batch's command line: the command, its arguments and its options.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

enum class BatchCommand {
    Check,
    Copy,
    Join,
    Verify,
    History,
    Machines,
    Send,
    Receive,
    Help,
    Version
};

// What the join does with a file whose text comes out empty (an empty file, or one that starts
// with a NUL byte): the window asks; here the user answers once for the whole run.
enum class EmptyTextAnswer {
    Skip, // the window's "No": the file adds nothing
    Read, // the window's "Yes": the file is read line by line, 499 bytes at most per piece
};

struct BatchOptions {
    BatchCommand command = BatchCommand::Help;
    std::string list;   // LIST as given (a host path or a program path, UTF-8)
    std::string target; // copy: DEST; join: OUT; receive: DEST
    // send, receive: MACHINE; verify --machine NAME: the profile's name, as given.
    std::string machine;
    bool dryRun = false;        // send --dry-run: the preflight only
    bool join = false;          // send --join: the list's joined program as one
    bool passwordStdin = false; // send, receive --password-stdin: one line from standard input
    // send --start-at N1234 / --start-at-line N: a drip-fed program restarted at that block or
    // line; receive --timeout S / --count N: how long to wait for a control to start punching,
    // and how many programs to wait for. As given; checked by the command.
    std::string startAt;
    std::string startAtLine;
    std::string receiveTimeout;
    std::string receiveCount;
    bool replace = false;
    bool makeFolder = false;
    bool json = false;
    // check --quiet: nothing on standard output, for a script that only wants the exit code.
    bool quiet = false;
    EmptyTextAnswer emptyText = EmptyTextAnswer::Skip;
    std::optional<std::string> settingsFile; // --settings FILE
    // copy --verify: each target stored and read back from the disk before it counts.
    bool verify = false;
    // history: the filters (each as given, empty when not) and the form of the answer.
    std::string historyList;             // --list LIST
    std::string historyFile;             // --file FILE (receive: --file NAME, the program)
    std::string historyDest;             // --dest DEST
    std::string since;                   // --since TIME
    std::string until;                   // --until TIME
    std::optional<long long> transferId; // --id N
    bool manifest = false;               // --manifest
};

struct ParsedCommandLine {
    std::optional<BatchOptions> options;
    std::string error; // UTF-8, set when options is empty
    // With an error: the command the arguments named, when its word was recognised.
    std::optional<BatchCommand> command;
};

class BatchContext;
class FileNamespace;
struct BatchEnvironment;

// One command of vorpel-batch, as the parser, the run, the JSON report and the bash
// completion know it.
struct BatchCommandEntry {
    BatchCommand command;
    std::string_view name;
    std::size_t arguments;  // the words after the name
    std::string_view usage; // the line shown when their number is wrong
    // The options only some commands take, as typed ("--empty=" waits for its value).
    std::vector<std::string_view> options;
    // What it runs: a command that reads LIST runs on its context and the list's lines; the
    // others on the drive map alone.
    int (*runOnList)(BatchContext& context, const std::vector<std::string>& shownLines);
    int (*runAlone)(const BatchOptions& options, FileNamespace& files, const BatchEnvironment& env);
    // What it runs on its list when a machine is named (send; verify --machine): the machine's
    // profile is read from the settings file the environment names.
    int (*runOnMachine)(BatchContext& context, const std::vector<std::string>& shownLines,
                        const BatchEnvironment& env);
};

// Every command, in the order --help and the completion offer them.
const std::vector<BatchCommandEntry>& batchCommands();
// Nothing for a name that is no command.
const BatchCommandEntry* batchCommandNamed(std::string_view name);
// The entry of a command of the table (not Help or Version).
const BatchCommandEntry& batchCommandEntry(BatchCommand command);

// args without the program name. Options may stand anywhere; "--" ends them.
ParsedCommandLine parseBatchCommandLine(const std::vector<std::string>& args);

// The text of --help; settingsPath is where the drive map is read from by default.
std::string batchUsageText(const std::string& settingsPath);

} // namespace vorpel
