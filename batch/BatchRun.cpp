#include "batch/BatchRun.h"

#include "batch/BatchContext.h"
#include "batch/BatchHistory.h"
#include "batch/BatchOptions.h"
#include "batch/StopSignals.h"
#include "core/FileError.h"
#include "core/IniDocument.h"
#include "core/LinkText.h"
#include "system/Cp932Codec.h"
#include "system/DriveMap.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/FileSizeSignal.h"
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
// settings file means the default drives, as for the windows; a named one must be readable.
std::optional<DriveMap> readDrives(const BatchOptions& options, const BatchEnvironment& env)
{
    const std::string path =
        options.settingsFile ? *options.settingsFile : defaultBatchSettingsPath(env);
    IniDocument ini;
    try {
        ini = IniDocument::parse(readHostFile(env.system, path, path));
    } catch (const FileError& error) {
        if (options.settingsFile) {
            env.err << "vorpel-batch: " << fileErrorText(error) << std::endl;
            return std::nullopt;
        }
    }
    return DriveMap::fromSettings(ini, env.homeFolder);
}

const char* commandName(BatchCommand command)
{
    switch (command) {
    case BatchCommand::Check:
        return "check";
    case BatchCommand::Copy:
        return "copy";
    case BatchCommand::Join:
        return "join";
    case BatchCommand::Verify:
        return "verify";
    case BatchCommand::History:
        return "history";
    default:
        return "";
    }
}

int runCommand(BatchContext& context, const std::vector<std::string>& shownLines)
{
    switch (context.options.command) {
    case BatchCommand::Check:
        return runCheck(context, shownLines);
    case BatchCommand::Copy:
        return runCopy(context, shownLines);
    case BatchCommand::Verify:
        return runVerify(context, shownLines);
    default:
        return runJoin(context, shownLines);
    }
}

// The list's lines as the windows show them (TABs expanded); exit code on failure.
std::optional<std::vector<std::string>> readList(BatchContext& context)
{
    try {
        const std::string& bytes =
            context.listBytes.emplace(readProgramFile(context.files, context.report.list));
        std::vector<std::string> lines = splitLines(bytes);
        for (std::string& line : lines)
            line = shownLine(line);
        return lines;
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
    const std::optional<DriveMap> drives = readDrives(options, env);
    if (!drives)
        return kExitUsage;
    FileNamespace files(*drives, env.system);
    if (options.command == BatchCommand::History)
        return runHistory(options, files, env);
    BatchContext context(options, files, env.out, env.err, env.progressBar, env.stopSignal);
    context.report.command = commandName(options.command);
    context.history = env.history;
    context.invocation = invocationText(args);

    int exitCode = kExitIncomplete;
    try {
        context.report.list = programPathOf(files, options.list);
        if (!options.target.empty())
            context.report.target = programPathOf(files, options.target);
    } catch (const UnusablePathError& error) {
        context.stopWith(error.what());
        exitCode = kExitUsage;
    }
    if (exitCode != kExitUsage) {
        try {
            const std::optional<std::vector<std::string>> lines = readList(context);
            exitCode = lines ? runCommand(context, *lines) : kExitUsage;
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
    if (options.json)
        env.out << batchReportJson(context.report, exitCode);
    env.out.flush();
    return exitCode;
}

} // namespace

// A path from the command line as the program's path. A host path (it holds a "/" and starts
// with no drive) becomes a path on the drive that holds it; any other text is taken as written
// in the list's own terms ("D:\NC\JOB.LST", or a name in the current folder). Either is checked
// by converting back, as the windows check what comes in: UnusablePathError names a path the
// program cannot use as it is ("¥" that would become "\", a name another file answers to).
std::string programPathOf(const FileNamespace& files, const std::string& argument)
{
    const bool drive = argument.size() >= 2 && argument[1] == ':'
        && ((argument[0] >= 'A' && argument[0] <= 'Z')
            || (argument[0] >= 'a' && argument[0] <= 'z'));
    if (!drive && argument.find('/') != std::string::npos)
        return files.incomingProgramPath(argument);
    std::optional<std::string> programPath = utf8ToCp932(argument);
    if (!programPath || cp932ToUtf8(*programPath) != argument)
        throw UnusablePathError(argument);
    return std::move(*programPath);
}

std::string defaultBatchSettingsPath(const BatchEnvironment& env)
{
    const char* const settingsFileName = "vorpel.INI";
    const std::string folder = settingsFolderFor(
        env.system, ProgramLocation{env.executablePath}.folder(), settingsFileName, env.config);
    return (folder == "/" ? folder : folder + "/") + settingsFileName;
}

int runBatch(const std::vector<std::string>& args, const BatchEnvironment& env)
{
    const ParsedCommandLine parsed = parseBatchCommandLine(args);
    if (!parsed.options) {
        env.err << "vorpel-batch: " << parsed.error << "\n"
                << "vorpel-batch --help で使い方を表示します。" << std::endl;
        return kExitUsage;
    }
    const BatchOptions& options = *parsed.options;
    if (options.command == BatchCommand::Help) {
        env.out << batchUsageText(defaultBatchSettingsPath(env)) << std::flush;
        return kExitDone;
    }
    if (options.command == BatchCommand::Version) {
        env.out << "vorpel-batch " << VORPEL_VERSION << std::endl;
        return kExitDone;
    }
    try {
        return runParsed(options, env, args);
    } catch (const std::exception& error) {
        env.err << "vorpel-batch: " << error.what() << std::endl;
        return kExitIncomplete;
    }
}

int runBatchProcess(int argc, char** argv)
{
    // The system's reasons for failures in the user's language, where the system has them.
    std::setlocale(LC_MESSAGES, "");
    installStopSignals();
    ignoreFileSizeSignal();
    PosixSystemCalls system;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const BatchEnvironment env{system,
                               ProgramLocation::current().executablePath,
                               homeFolder(),
                               std::cout,
                               std::cerr,
                               ::isatty(STDERR_FILENO) == 1,
                               [] { return receivedStopSignal(); },
                               ConfigEnvironment::current(),
                               HistoryPlace{defaultHistoryPath()}};
    return runBatch(args, env);
}

} // namespace vorpel
