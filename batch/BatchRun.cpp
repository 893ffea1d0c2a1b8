#include "batch/BatchRun.h"

#include "batch/BatchContext.h"
#include "batch/BatchHistory.h"
#include "batch/BatchMachines.h"
#include "batch/BatchOptions.h"
#include "batch/DescriptorOutput.h"
#include "batch/StopSignals.h"
#include "batch/TerminalProgress.h"
#include "core/FileError.h"
#include "core/IniDocument.h"
#include "core/JoinRules.h"
#include "core/PathText.h"
#include "system/ArgumentPath.h"
#include "system/DriveMap.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/HomeFolder.h"
#include "system/ProgramLocation.h"
#include "system/SystemCalls.h"
#include "system/UnusablePathError.h"

#include <clocale>
#include <exception>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace vorpel {
namespace {

// The drive map of the settings file the windows use, or of --settings FILE. A missing default
// settings file means the default drives, as for the windows; a named one must be readable. A
// file larger than any settings file is refused with the windows' message: the drives it was
// meant to give would be missing, and files would go where the user never asked.
std::optional<DriveMap> readDrives(const BatchOptions& options, const BatchEnvironment& env,
                                   std::string& error)
{
    const std::string path =
        options.settingsFile ? *options.settingsFile : defaultBatchSettingsPath(env);
    IniDocument ini;
    try {
        ini = readSettingsDocument(env.system, path);
    } catch (const FileError& failure) {
        if (options.settingsFile || failure.isTooLarge()) {
            error = fileErrorText(failure);
            return std::nullopt;
        }
    }
    return DriveMap::fromSettings(ini, env.homeFolder);
}

// Where an argument lies on this machine, and its whole program path: a relative one ("out.nc",
// "JOBS\JOB.LST") is resolved from the current folder, so that a report read later, elsewhere,
// still names the file.
void locate(const FileNamespace& files, const std::string& programPath,
            std::optional<std::string>& hostPath, std::string& wholePath)
{
    hostPath = files.resolve(programPath);
    if (!hostPath)
        hostPath = files.hostPathForCreate(programPath);
    const bool rooted = !programPath.empty() && (programPath[0] == '\\' || programPath[0] == '/');
    if (startsWithDrive(programPath) || rooted || !hostPath)
        return;
    if (std::optional<std::string> whole = files.toProgramPath(*hostPath))
        wholePath = std::move(*whole);
}

// The list's lines as the windows show them (TABs expanded); exit code on failure.
std::optional<std::vector<std::string>> readList(BatchContext& context)
{
    try {
        // The windows' reader, with their bound and their messages: a list larger than any
        // list is refused before it fills the memory. The bytes stay for the history's digest.
        std::string bytes;
        LinkLines lines = readLinkLines(context.files, context.report.list, &bytes);
        context.listBytes.emplace(std::move(bytes));
        return lines.withTabsExpanded().toVector();
    } catch (const FileError& error) {
        context.stopWith(fileErrorText(error));
        return std::nullopt;
    }
}

// The command line as the history keeps it: each argument as given, quoted where a shell
// would need it.
std::string invocationText(const std::vector<std::string>& args)
{
    std::string text = "vorpel-batch";
    for (const std::string& arg : args) {
        text += ' ';
        if (!arg.empty() && arg.find_first_of(" \t\n'\"\\$`*?[]{}()<>|&;#~") == std::string::npos) {
            text += arg;
            continue;
        }
        text += '\'';
        for (char c : arg)
            text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        text += '\'';
    }
    return text;
}

int runParsed(const BatchOptions& options, const BatchEnvironment& env,
              const std::vector<std::string>& args)
{
    std::string settingsError;
    const std::optional<DriveMap> drives = readDrives(options, env, settingsError);
    if (!drives) {
        env.err << "vorpel-batch: " << escapeControls(settingsError) << std::endl;
        if (options.json) {
            BatchReport report;
            report.command = batchCommandEntry(options.command).name;
            report.error = settingsError;
            env.out << batchReportJson(report, kExitUsage);
        }
        return kExitUsage;
    }
    FileNamespace files(*drives, env.system);
    const BatchCommandEntry& command = batchCommandEntry(options.command);
    if (command.runAlone)
        return command.runAlone(options, files, env);
    BatchContext context(options, files, env.out, env.err, env.progressBar, env.stopSignal,
                         env.terminalColumns);
    context.report.command = command.name;
    context.history = env.history;
    context.outputColumns = env.outputColumns;
    context.invocation = invocationText(args);

    int exitCode = kExitIncomplete;
    try {
        BatchReport& report = context.report;
        report.list = argumentProgramPath(files, options.list);
        locate(files, report.list, report.listHost, report.listPath);
        if (!options.target.empty()) {
            report.target = argumentProgramPath(files, options.target);
            // The join's output as the join writes it (".NC" added where the name has no
            // extension), so that the report's paths name the file written.
            if (options.command == BatchCommand::Join)
                report.target = completeJoinName(report.target);
            locate(files, report.target, report.targetHost, report.targetPath);
        }
    } catch (const UnusablePathError& error) {
        context.stopWith(error.what());
        exitCode = kExitUsage;
    }
    if (exitCode != kExitUsage) {
        try {
            const std::optional<std::vector<std::string>> lines = readList(context);
            if (!lines)
                exitCode = kExitUsage;
            else if (command.runOnMachine && !options.machine.empty())
                exitCode = command.runOnMachine(context, *lines, env);
            else
                exitCode = command.runOnList(context, *lines);
        } catch (const StopRequested& stop) {
            context.progress.clear();
            context.report.interrupted = true;
            context.stopWith("中断しました。");
            exitCode = 128 + stop.signal;
        } catch (const FileError& error) {
            context.stopWith(fileErrorText(error));
            exitCode = kExitIncomplete;
        }
    }
    context.progress.clear();
    // Files a command did not reach before it ended.
    context.settleEntries("found",
                          options.command == BatchCommand::Copy       ? "notCopied"
                              : options.command == BatchCommand::Join ? "notJoined"
                              : options.command == BatchCommand::Send ? "notSent"
                                                                      : "found");
    if (options.json)
        env.out << batchReportJson(context.report, exitCode);
    env.out.flush();
    return exitCode;
}

} // namespace

std::string defaultBatchSettingsPath(const BatchEnvironment& env)
{
    const char* const settingsFileName = "vorpel.INI";
    const std::string folder = settingsFolderFor(
        env.system, ProgramLocation{env.executablePath}.folder(), settingsFileName, env.config);
    return (folder == "/" ? folder : folder + "/") + settingsFileName;
}

namespace {

bool asksForJson(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        if (arg == "--")
            return false;
        if (arg == "--json")
            return true;
    }
    return false;
}

int runArguments(const std::vector<std::string>& args, const BatchEnvironment& env)
{
    const ParsedCommandLine parsed = parseBatchCommandLine(args);
    if (!parsed.options) {
        env.err << "vorpel-batch: " << escapeControls(parsed.error) << "\n"
                << "vorpel-batch --help で使い方を表示します。" << std::endl;
        // A script that asked for JSON gets its document whatever went wrong.
        if (asksForJson(args)) {
            BatchReport report;
            if (parsed.command)
                report.command = batchCommandEntry(*parsed.command).name;
            report.error = parsed.error;
            env.out << batchReportJson(report, kExitUsage);
        }
        return kExitUsage;
    }
    const BatchOptions& options = *parsed.options;
    if (options.command == BatchCommand::Help) {
        env.out << batchUsageText(defaultBatchSettingsPath(env));
        return kExitDone;
    }
    if (options.command == BatchCommand::Version) {
        env.out << "vorpel-batch " << VORPEL_VERSION << "\n";
        return kExitDone;
    }
    try {
        return runParsed(options, env, args);
    } catch (const std::exception& error) {
        env.err << "vorpel-batch: " << escapeControls(error.what()) << std::endl;
        return kExitIncomplete;
    }
}

} // namespace

int runBatch(const std::vector<std::string>& args, const BatchEnvironment& env)
{
    int exitCode = runArguments(args, env);
    // A report that never reached its reader is a failure the script must hear of: a full disk
    // or a closed pipe behind standard output turns a clean run into exit 1.
    env.out.flush();
    if (!env.out) {
        const int cause = env.outputError ? env.outputError() : 0;
        env.err << "vorpel-batch: 標準出力に書き込めません。";
        if (cause != 0)
            env.err << "(" << systemReason(cause) << ")";
        env.err << std::endl;
        if (exitCode == kExitDone)
            exitCode = kExitIncomplete;
    }
    return exitCode;
}

int runBatchProcess(int argc, char** argv)
{
    // The system's reasons for failures in the user's language, where the system has them.
    std::setlocale(LC_MESSAGES, "");
    // SIGXFSZ among them: a write past a file-size limit fails with EFBIG instead of ending
    // the program.
    installStopSignals();
    PosixSystemCalls system;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    DescriptorOutput outBuffer(STDOUT_FILENO);
    std::ostream out(&outBuffer);
    BatchEnvironment env{system,
                         ProgramLocation::current().executablePath,
                         homeFolder(),
                         out,
                         std::cerr,
                         progressBarWanted(),
                         [] { return receivedStopSignal(); },
                         ConfigEnvironment::current()};
    env.outputError = [&outBuffer] { return outBuffer.error(); };
    env.terminalColumns = [] { return terminalColumns(STDERR_FILENO); };
    env.outputColumns = [] { return terminalColumns(STDOUT_FILENO); };
    env.history = HistoryPlace{defaultHistoryPath()};
    env.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    return runBatch(args, env);
}

} // namespace vorpel
