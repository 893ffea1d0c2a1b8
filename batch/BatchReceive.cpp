/*
 * Receives programs from a named machine into an existing folder and reports the result as
 * terminal lines or as one JSON object. runReceive works through a chain of checks (profile,
 * destination, credentials, channel, wait) before receivePrograms starts, and each refusal leaves
 * through finish with its own exit code. The ReceiveOutcome is filled along the way, so the JSON
 * of an early refusal holds whatever was known by then. During the transfer the engine calls back
 * into BatchReceiveUi, which prints each program and remembers the stop signal that runReceive
 * later turns into the exit code.
 */
#include "batch/BatchMachines.h"
#include "batch/BatchOptions.h"
#include "batch/BatchReport.h"
#include "batch/BatchRun.h"
#include "batch/JsonText.h"
#include "batch/TerminalText.h"

#include "core/Utf8Text.h"
#include "machine/ChannelFactory.h"
#include "machine/PunchedReceiveSource.h"
#include "machine/SerialChannel.h"
#include "machine/ReceiveEngine.h"
#include "system/ArgumentPath.h"
#include "system/FileNamespace.h"
#include "system/UnusablePathError.h"

#include <memory>

namespace vorpel {
namespace {

// These words are the "state" values in the JSON, so a script can tell an incomplete program from
// a failed one, although the "failed" total counts both.
const char* fateKey(ReceiveFate fate)
{
    switch (fate) {
    case ReceiveFate::Saved:
        return "saved";
    case ReceiveFate::Incomplete:
        return "incomplete";
    case ReceiveFate::Failed:
        return "failed";
    }
    return "";
}

// Decoding comes before quoting, so names and messages from outside go into the JSON as decoded
// text rather than as raw bytes.
std::string text(const std::string& utf8)
{
    return jsonString(decodedUtf8(utf8));
}

// An empty string stands for "not known" here and becomes a bare null, so a reader never meets ""
// for a missing name, hash or message.
std::string optionalText(const std::string& utf8)
{
    return utf8.empty() ? std::string("null") : text(utf8);
}

// The terminal's face of the receive: a line for each program, stopped by a signal between
// programs.
class BatchReceiveUi : public ReceiveUi {
public:
    BatchReceiveUi(const BatchOptions& options, const BatchEnvironment& env)
        : options_(options), env_(env)
    {}

    // Polls the environment for a pending signal; without a stopSignal function the answer is 0
    // and the receive goes on. The number is kept in signal because runReceive needs it after the
    // engine has returned.
    bool keepGoing() override
    {
        signal = env_.stopSignal ? env_.stopSignal() : 0;
        return signal == 0;
    }

    void fileDone(const ReceivedFile& file) override
    {
        // With --json, standard output carries the single object that finish writes, so no line
        // per program may be mixed into it.
        if (options_.json)
            return;
        std::string line;
        switch (file.fate) {
        case ReceiveFate::Saved:
            line = file.savedName + ": 受信しました。(" + file.sha256 + ")";
            if (!file.message.empty())
                line += " " + file.message;
            break;
        case ReceiveFate::Incomplete:
        case ReceiveFate::Failed:
            // A program that was not saved has no saved name to show, so the name hint stands in,
            // or "?" when there is none.
            line = (file.nameHint.empty() ? std::string("?") : file.nameHint) + ": " + file.message;
            break;
        }
        // The line can hold names and messages that came from the machine, so control characters
        // are escaped before they reach the terminal.
        env_.out << escapeControls(line) << "\n";
    }

    // The last answer of stopSignal, 0 while none has arrived. It is set only by keepGoing, so a
    // signal nobody polled for does not count as an interruption.
    int signal = 0;

private:
    const BatchOptions& options_;
    const BatchEnvironment& env_;
};

// What is known so far about the run. Members not reached before a refusal stay empty and come out
// as null, false or an empty array in the JSON.
struct ReceiveOutcome {
    std::string destination;     // DEST as a program path
    std::string destinationHost; // where it lies
    ReceiveReport report;
    std::string error;
    bool interrupted = false;
};

// Builds the whole answer from the outcome, counting the fates itself: one saved, one incomplete
// and one failed program give "received" 1 and "failed" 2.
std::string receiveJson(const BatchOptions& options, const ReceiveOutcome& outcome, int exitCode)
{
    JsonObject object;
    object.setInteger("formatVersion", kBatchJsonFormat);
    object.setJson("command", jsonString("receive"));
    object.setJson("machine", text(options.machine));
    object.setJson("target", text(options.target));
    object.setJson("targetHost", optionalText(outcome.destinationHost));
    std::vector<std::string> files;
    std::size_t saved = 0;
    std::size_t failed = 0;
    for (const ReceivedFile& file : outcome.report.files) {
        (file.fate == ReceiveFate::Saved ? saved : failed) += 1;
        JsonObject entry;
        entry.setJson("name", optionalText(file.nameHint));
        entry.setJson("saved", optionalText(file.savedName));
        entry.setJson("savedHost", optionalText(file.savedHost));
        entry.setJson("state", jsonString(fateKey(file.fate)));
        entry.setBool("renamed", file.renamed);
        entry.setInteger("size", static_cast<std::int64_t>(file.size));
        entry.setJson("sha256", file.sha256.empty() ? "null" : jsonString(file.sha256));
        entry.setJson("message", optionalText(file.message));
        files.push_back(entry.text());
    }
    object.setJson("files", jsonArray(files));
    object.setInteger("received", static_cast<std::int64_t>(saved));
    object.setInteger("failed", static_cast<std::int64_t>(failed));
    object.setBool("recorded", outcome.report.recorded);
    object.setJson("historyError", optionalText(outcome.report.recordMessage));
    object.setJson("error", optionalText(outcome.error));
    object.setBool("interrupted", outcome.interrupted);
    object.setInteger("exitCode", exitCode);
    return object.text() + "\n";
}

// Every way out of runReceive passes here, so errors go to standard error in both output forms and
// --json gives its object even for a refusal. A history problem is printed too but leaves the exit
// code as it was given.
int finish(const BatchOptions& options, const BatchEnvironment& env, ReceiveOutcome& outcome,
           int exitCode)
{
    if (!outcome.error.empty())
        env.err << "vorpel-batch: " << escapeControls(outcome.error) << std::endl;
    if (!outcome.report.recordMessage.empty())
        env.err << "vorpel-batch: " << escapeControls(outcome.report.recordMessage) << std::endl;
    if (options.json)
        env.out << receiveJson(options, outcome, exitCode);
    env.out.flush();
    return exitCode;
}

// How long a serial receive waits and for how many programs: --timeout S for the first byte
// (the profile's Timeout when not given), the profile's Timeout of quiet line once punching
// has begun, --count N programs (0: until the line is quiet). False with problem set when a
// value cannot be read.
bool punchedWaitOf(const BatchOptions& options, const MachineProfile& profile, PunchedWait& wait,
                   std::string& problem)
{
    // Accepts one to six decimal digits and nothing else: signs, blanks and an empty text are
    // refused. The length limit also keeps std::stoll from ever throwing for a value out of range.
    auto number = [](const std::string& text, long long& value) {
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoll(text);
        return true;
    };
    // Both waits start from the profile, and --timeout replaces only the first: with a profile
    // Timeout of 30 and --timeout 600, the first byte may take 600 seconds but a quiet line still
    // ends after 30.
    wait.firstByteSeconds = profile.serial.timeoutSeconds;
    wait.quietSeconds = profile.serial.timeoutSeconds;
    long long value = 0;
    if (!options.receiveTimeout.empty()) {
        // The upper bound of 86400 is one day, which also fits the cast to int below.
        if (!number(options.receiveTimeout, value) || value == 0 || value > 86400) {
            problem = "--timeout には 1 から 86400 までの秒数を指定して下さい: " + options.receiveTimeout;
            return false;
        }
        wait.firstByteSeconds = static_cast<int>(value);
    }
    if (!options.receiveCount.empty()) {
        // An explicit 0 is refused; waiting without a fixed number of programs is asked for by
        // leaving --count out.
        if (!number(options.receiveCount, value) || value == 0) {
            problem = "--count には受信するプログラムの本数 (1 以上) を指定して下さい: "
                + options.receiveCount;
            return false;
        }
        wait.count = static_cast<std::size_t>(value);
    }
    return true;
}

} // namespace

int runReceive(const BatchOptions& options, FileNamespace& files, const BatchEnvironment& env)
{
    ReceiveOutcome outcome;
    std::string problem;
    const MachineProfiles profiles = readBatchMachineProfiles(options, env, problem);
    if (!problem.empty()) {
        outcome.error = problem;
        return finish(options, env, outcome, kExitUsage);
    }
    // The exit code used when the profile is refused; namedProfile is handed the variable together
    // with problem.
    int refusedExit = kExitIncomplete;
    const MachineProfile* profile = namedProfile(profiles, options.machine, problem, refusedExit);
    if (!profile) {
        outcome.error = problem;
        return finish(options, env, outcome, refusedExit);
    }
    try {
        outcome.destination = argumentProgramPath(files, options.target);
    } catch (const UnusablePathError& error) {
        outcome.error = error.what();
        return finish(options, env, outcome, kExitUsage);
    }
    // No host path means the program path leads nowhere on this host, and it is answered like a
    // folder that does not exist.
    const std::optional<std::string> host = files.resolve(outcome.destination);
    if (!host || !files.isFolder(outcome.destination)) {
        // Programs are saved only into a folder the user made: a mistyped DEST makes nothing.
        outcome.error = terminalText(outcome.destination) + ": 受信先のフォルダが有りません。";
        return finish(options, env, outcome, kExitIncomplete);
    }
    outcome.destinationHost = *host;

    const ChannelCredentials credentials = batchCredentials(options, problem);
    if (!problem.empty()) {
        outcome.error = problem;
        return finish(options, env, outcome, kExitIncomplete);
    }
    ChannelError channelError;
    const std::unique_ptr<MachineChannel> channel =
        makeChannel(*profile, files, credentials, channelError);
    if (!channel) {
        outcome.error = channelError.message;
        return finish(options, env, outcome, kExitIncomplete);
    }
    PunchedWait wait;
    if (!punchedWaitOf(options, *profile, wait, problem)) {
        outcome.error = problem;
        return finish(options, env, outcome, kExitUsage);
    }
    BatchReceiveUi ui(options, env);
    // A serial line hands over what the control punches; the others what they hold.
    auto* serial = dynamic_cast<SerialChannel*>(channel.get());
    // Which options fit depends on the kind of channel, so this can only be checked once the
    // channel has been made. A malformed --timeout or --count has already been refused above,
    // whatever the machine.
    if (serial ? !options.historyFile.empty()
               : !options.receiveTimeout.empty() || !options.receiveCount.empty()) {
        outcome.error = serial ? "--file は RS-232 の機械には使えません (機械が送るものを受けます)。"
                               : "--timeout と --count は RS-232 の機械だけに使えます。";
        return finish(options, env, outcome, kExitUsage);
    }
    // The source refers to channel, and the serial one also to ui through its callback. Both are
    // declared earlier and so outlive it; keep that order.
    std::unique_ptr<ReceiveSource> source;
    if (serial)
        source = std::make_unique<PunchedReceiveSource>(
            *serial, wait, [&ui](std::uint64_t) { return ui.keepGoing(); });
    else
        source = std::make_unique<ChannelReceiveSource>(
            *channel, options.historyFile.empty()
                          ? std::nullopt
                          : std::optional<std::string>(options.historyFile));
    ReceiveOptions receiveOptions;
    receiveOptions.history = env.history;
    receiveOptions.invocation = "vorpel-batch receive " + options.machine + " " + options.target
        + (options.historyFile.empty() ? "" : " --file " + options.historyFile);
    outcome.report = receivePrograms(*profile, *source, files, *host, receiveOptions, ui);
    channel->close();

    std::size_t saved = 0;
    for (const ReceivedFile& file : outcome.report.files)
        saved += file.fate == ReceiveFate::Saved ? 1 : 0;
    if (outcome.report.error)
        outcome.error = outcome.report.error->message;
    // An interruption takes precedence over an error of the report and replaces its message. The
    // code follows the shell's convention, so SIGINT (2) gives 130, and programs saved before the
    // signal still appear in the JSON.
    if (ui.signal != 0) {
        outcome.interrupted = true;
        outcome.error = "中断しました。";
        return finish(options, env, outcome, 128 + ui.signal);
    }
    if (!options.json)
        env.out << escapeControls("受信 " + std::to_string(saved) + "、失敗 "
                                  + std::to_string(outcome.report.files.size() - saved))
                << "\n";
    // Success needs both no error and every listed program saved: 2 of 3 saved gives
    // kExitIncomplete, while a receive that ends without error and without programs counts as
    // done.
    const bool whole = outcome.error.empty() && saved == outcome.report.files.size();
    return finish(options, env, outcome, whole ? kExitDone : kExitIncomplete);
}

} // namespace vorpel
