// vorpel-batch verify LIST --machine NAME: what the control holds now, compared with what a send
// of the list would put (the same framing, the same names) and with what was last sent there.
#include "batch/BatchContext.h"
#include "batch/BatchHistory.h"
#include "batch/BatchMachines.h"
#include "batch/BatchRun.h"

#include "core/PlainText.h"
#include "core/Scan.h"
#include "machine/ChannelFactory.h"
#include "machine/SendEngine.h"
#include "system/FileIdentity.h"
#include "system/FileNamespace.h"
#include "system/Sha256.h"
#include "system/TransferHistory.h"

#include <algorithm>
#include <memory>

namespace vorpel {
namespace {

// The name the control holds a program under: the send's name, or the one it differs from only
// in letter case (controls that ignore case list it as they like).
std::optional<std::string> heldName(const std::vector<std::string>& held, const std::string& name)
{
    // The exact spelling is sought through the whole list before case is ignored. If the control
    // lists "o100" ahead of "O100", a send of "O100" still finds its own program and not the first
    // one that looks alike.
    if (std::find(held.begin(), held.end(), name) != held.end())
        return name;
    for (const std::string& existing : held) {
        if (equalsIgnoringAsciiCase(existing, name))
            return existing;
    }
    return std::nullopt;
}

} // namespace

// Settles first what can fail for the whole run: history, profile, credentials, channel and
// listing each end it with a message and an exit code. After that, a program that cannot be read
// only gets a state and the loop goes on. kExitDone needs every program to be Same and no file of
// the list to be missing.
int runVerifyMachine(BatchContext& context, const std::vector<std::string>& shownLines,
                     const BatchEnvironment& env)
{
    const BatchOptions& options = context.options;
    // No history at all is accepted and the comparison goes on without it; a history that is set
    // but has an empty path ends the run here.
    if (context.history && context.history->path.empty()) {
        context.stopWith(kNoHistoryPlaceText);
        return kExitIncomplete;
    }
    std::string problem;
    const MachineProfiles profiles = readBatchMachineProfiles(options, env, problem);
    if (!problem.empty()) {
        context.stopWith(problem);
        return kExitUsage;
    }
    int refusedExit = kExitIncomplete;
    const MachineProfile* profile = namedProfile(profiles, options.machine, problem, refusedExit);
    if (!profile) {
        context.stopWith(problem);
        return refusedExit;
    }
    // Stays null when the run has no history, which the loop tests before each lookup. Opening it
    // ahead of the channel means an unreadable history ends the run before the machine is
    // contacted.
    std::unique_ptr<TransferHistory> history;
    if (context.history) {
        try {
            history = TransferHistory::openForReading(*context.history);
        } catch (const HistoryError& error) {
            context.stopWith("転送履歴を読めません。" + context.history->path + ": "
                             + error.what());
            return kExitIncomplete;
        }
    }

    const ChannelCredentials credentials = batchCredentials(options, problem);
    if (!problem.empty()) {
        context.stopWith(problem);
        return kExitIncomplete;
    }
    ChannelError channelError;
    const std::unique_ptr<MachineChannel> channel =
        makeChannel(*profile, context.files, credentials, channelError);
    if (!channel) {
        context.stopWith(channelError.message);
        return kExitIncomplete;
    }
    std::vector<std::string> held;
    // A ChannelStatus that tests true carries the error. Once open() has succeeded, every way out
    // of this function has to close the channel itself, as the returns below do.
    if (ChannelStatus opened = channel->open()) {
        context.stopWith(opened->message);
        return kExitIncomplete;
    }
    if (ChannelStatus listed = channel->listNames(held)) {
        channel->close();
        context.stopWith(listed->kind == ChannelErrorKind::Unsupported ? "機械 " + profile->name
                                 + " からはプログラムを読み出せないので、調べられません。"
                                                                       : listed->message);
        return kExitIncomplete;
    }

    const std::vector<SendSource> sources = batchSendSources(context, shownLines);
    const PreparedSend prepared =
        prepareSend(*profile, context.files, sources, profile->join, context.report.list,
                    context.report.listHost.value_or(std::string()));

    SystemCalls& sys = context.files.system();
    std::size_t different = 0;
    // rows and programs are read with the same index: the row gives the name on the control, the
    // program gives the content to compare.
    for (std::size_t i = 0; i < prepared.programs.size(); ++i) {
        context.stopPointReached();
        const PreparedProgram& program = prepared.programs[i];
        const PreflightRow& row = prepared.rows[i];
        VerifiedFile file;
        file.path = program.programPath;
        const std::string destination = channel->destinationOf(row.targetName);
        const std::optional<std::string> name = heldName(held, row.targetName);
        context.progress.show(i, prepared.programs.size(), 0, 0, escapeControls(row.targetName));
        // The order of the tests matters: a source that cannot be read is reported as Unreadable
        // even when the control lacks the program too, and the control is then not asked for it.
        if (!program.readable()) {
            file.state = VerifyState::Unreadable;
            file.reason = row.findings.empty() ? std::string() : row.findings.front().message;
        } else if (!name) {
            file.state = VerifyState::Missing;
        } else {
            file.target = destination;
            std::string bytes;
            // Fetched under the spelling the control listed, while destination, used for the
            // history lookup, comes from the send's name. With "O100" sent and "o100" listed,
            // get() receives "o100".
            if (ChannelStatus got =
                    channel->get(*name, bytes, [](std::uint64_t) { return true; })) {
                file.state = VerifyState::Unreadable;
                file.reason = got->message;
            } else {
                file.sourceSha256 = program.sha256;
                file.targetSha256 = sha256Hex(bytes);
                std::optional<std::string> sent;
                if (history) {
                    try {
                        if (const std::optional<RecordedFile> last =
                                history->lastSentTo(destination)) {
                            sent = last->sha256;
                            file.sentSource = last->sourceHost;
                        }
                    } catch (const HistoryError& error) {
                        // Unlike a failed get(), a history that fails here ends the whole run,
                        // without the closing summary.
                        channel->close();
                        context.stopWith("転送履歴を読めません。" + context.history->path + ": "
                                         + error.what());
                        return kExitIncomplete;
                    }
                }
                // The report shows an empty string when no earlier send is known, but
                // verifyStateOf receives the optional itself and can tell that case apart.
                file.sentSha256 = sent.value_or("");
                // True only when the history names a source, its path differs from this program's,
                // and sameFile does not find both to be one file. Two paths to the same file
                // therefore do not count as another source.
                const bool otherSource = !file.sentSource.empty()
                    && file.sentSource != program.sourceHost
                    && !sameFile(sys, file.sentSource, program.sourceHost);
                file.state = verifyStateOf(file.sourceSha256, file.targetSha256, sent, otherSource);
            }
        }
        if (file.state != VerifyState::Same) {
            ++different;
            std::string detail = file.reason;
            if (file.state == VerifyState::SentFromOtherSource)
                detail = "送ったファイル: " + escapeControls(file.sentSource);
            context.say(row.targetName + " (" + terminalText(file.path) + "): "
                        + verifyStateText(file.state) + (detail.empty() ? "" : "(" + detail + ")"));
        }
        // The entry is moved away, so the report line above has to be built first.
        context.report.verified.push_back(std::move(file));
    }
    channel->close();
    context.progress.clear();
    if (different == 0 && context.report.missing.empty()) {
        context.say("全てのプログラムが機械 " + profile->name + " のものと同じです。");
        return kExitDone;
    }
    // Each program counted in different was also added to verified, so the subtraction cannot
    // wrap: 10 verified with 3 different gives 7 the same.
    context.say("同じプログラム " + std::to_string(context.report.verified.size() - different)
                + "、違うプログラム " + std::to_string(different) + "、無いファイル "
                + std::to_string(context.report.missing.size()));
    return kExitIncomplete;
}

} // namespace vorpel
