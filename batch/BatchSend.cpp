/*
 * Sends the files of a link list to a machine, or only checks them when a dry run is asked for.
 * runSend reads the machine's profile, the restart point, the files and the credentials in that
 * order and ends at the first that fails, before the engine starts. It then gives sendPrograms a
 * channel and a BatchSendUi, through which the engine prints its preflight, progress and results
 * and learns of a stop signal. The SendReport that comes back is turned into the batch report's
 * entries, lists and JSON members, and last into the exit code. The report is filled before a
 * stop, a refusal or a dry run ends the command, so its JSON tells what was done in those cases
 * too.
 */
#include "batch/BatchContext.h"
#include "batch/BatchMachines.h"
#include "batch/BatchRun.h"
#include "batch/JsonText.h"
#include "batch/TerminalText.h"

#include "core/Scan.h"
#include "core/Utf8Text.h"
#include "machine/ChannelFactory.h"
#include "machine/SendEngine.h"
#include "system/FileNamespace.h"

#include <memory>

namespace vorpel {
namespace {

// The channel of a preflight alone (--dry-run) for a profile whose channel cannot be made here:
// the preflight needs no connection, and reaches none.
class PreflightOnlyChannel : public MachineChannel {
public:
    explicit PreflightOnlyChannel(std::string destination) : destination_(std::move(destination)) {}
    std::string destinationOf(std::string_view name) const override
    {
        // Plain joining: destination "X" and name "O0001" give "X/O0001".
        return destination_ + "/" + std::string(name);
    }
    std::string destination() const override { return destination_; }
    // Every operation that would need a connection answers with the same error, so a call that did
    // reach this channel would show as a failure and not as an empty machine or a finished
    // transfer.
    ChannelStatus open() override { return unsupported(); }
    ChannelStatus listNames(std::vector<std::string>&) override { return unsupported(); }
    ChannelStatus put(const std::string&, std::string_view, const ChannelProgress&) override
    {
        return unsupported();
    }
    ChannelStatus get(const std::string&, std::string&, const ChannelProgress&) override
    {
        return unsupported();
    }
    // Nothing was opened, so there is nothing to release.
    void close() override {}

private:
    static ChannelError unsupported()
    {
        return ChannelError{ChannelErrorKind::Unsupported, "送信前の確認だけです。"};
    }
    std::string destination_;
};

// The verdict in the user's language for the terminal; the JSON report takes its words from
// verdictKey. The switch has no default, so a compiler can warn when a verdict is added, and the
// empty text after it answers a value outside the enumeration.
const char* verdictWord(PreflightVerdict verdict)
{
    switch (verdict) {
    case PreflightVerdict::Ok:
        return "ok";
    case PreflightVerdict::Warning:
        return "警告";
    case PreflightVerdict::Refused:
        return "拒否";
    }
    return "";
}

// The widest verdict word on a terminal ("警告", "拒否").
constexpr std::size_t kVerdictColumns = 4;

// A verdict word padded with blanks to the verdict column's width.
std::string verdictCell(PreflightVerdict verdict)
{
    std::string cell = verdictWord(verdict);
    // Width is counted in terminal columns, not bytes: "ok" takes 2 and gets two blanks, while
    // "警告" takes 4 and gets none.
    const std::size_t width = displayWidth(cell);
    if (width < kVerdictColumns)
        cell.append(kVerdictColumns - width, ' ');
    return cell;
}

// An O-number as the control's names and the preflight's messages write it: four digits at least.
std::string oNumberText(int number)
{
    // 7 becomes "O0007" and 12345 stays whole as "O12345".
    std::string digits = std::to_string(number);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return "O" + digits;
}

// The verdict as a fixed word for scripts, kept apart from the terminal's wording so that a change
// there leaves the JSON as it is.
const char* verdictKey(PreflightVerdict verdict)
{
    switch (verdict) {
    case PreflightVerdict::Ok:
        return "ok";
    case PreflightVerdict::Warning:
        return "warning";
    case PreflightVerdict::Refused:
        return "refused";
    }
    return "";
}

// These words serve both a program's "state" in the JSON and the state of the list's entries.
// "notSent" must stay the word runParsed gives to files the command did not reach, or one outcome
// would have two names.
const char* fateKey(SendFate fate)
{
    switch (fate) {
    case SendFate::Sent:
        return "sent";
    case SendFate::Kept:
        return "kept";
    case SendFate::Failed:
        return "failed";
    case SendFate::NotSent:
        return "notSent";
    }
    return "";
}

// A JSON string, quotes included, from UTF-8 text such as a path or a message. Fixed ASCII words
// and digests go to jsonString directly.
std::string text(const std::string& utf8)
{
    return jsonString(decodedUtf8(utf8));
}

// The terminal's face of the send: the preflight's table, progress, a line for each program
// that was not sent, no question (--replace answers it).
class BatchSendUi : public SendUi {
public:
    // Keeps a reference only, so the context must outlive it; runSend makes both uses within one
    // call.
    explicit BatchSendUi(BatchContext& context) : context_(context) {}

    // One line for each program, its verdict in a column of its own so that the names line up
    // whatever the verdict's width, and each finding on a line of its own under the name: on a
    // narrow terminal a wrapped message still reads as one, and no finding hides another.
    void preflightDone(const std::vector<PreflightRow>& rows) override
    {
        // The progress bar is taken off first, or the table would start on the bar's line.
        context_.progress.clear();
        // Six blanks: the four verdict columns and the two that separate them from the name, so
        // findings start under the name.
        const std::string findingIndent(kVerdictColumns + 2, ' ');
        for (const PreflightRow& row : rows) {
            std::string line =
                verdictCell(row.verdict) + "  " + row.listed + " → " + row.targetName;
            if (row.oNumber)
                line += "  " + oNumberText(*row.oNumber);
            line += "  " + std::to_string(row.bytes) + " バイト";
            context_.sayWrapped(line, findingIndent.size());
            for (const PreflightFinding& finding : row.findings) {
                // The head's width is the indent for the wrapped rest of the message: 6 blanks, 4
                // columns of "警告" and 2 of ": " make 12.
                const std::string head = findingIndent + verdictWord(finding.verdict) + ": ";
                context_.sayWrapped(head + finding.message, displayWidth(head));
            }
        }
    }

    ReplaceAnswer confirmReplace(const std::string& targetName) override
    {
        (void)targetName;
        // A run without a window has nobody to ask, so the answer keeps the machine's program.
        // Consent to replace travels in SendOptions::replace instead.
        return ReplaceAnswer::No;
    }

    bool progress(std::size_t donePrograms, std::size_t totalPrograms, std::uint64_t doneBytes,
                  std::uint64_t totalBytes, const std::string& currentTarget) override
    {
        // False tells the engine to stop. The signal is only looked at here; runSend asks for it
        // again after the send and throws StopRequested once the report is filled.
        if (context_.stopSignal() != 0)
            return false;
        context_.progress.show(donePrograms, totalPrograms, doneBytes, totalBytes,
                               escapeControls(currentTarget));
        return true;
    }

    void programDone(const SentProgram& program) override
    {
        // Only a failure goes through sayFailure. A kept or unsent program is an ordinary line,
        // though it still keeps the exit code from being kExitDone.
        switch (program.fate) {
        case SendFate::Sent:
            context_.say(program.targetName + ": 送信しました。(" + program.sha256 + ")");
            break;
        case SendFate::Kept:
            context_.say(program.targetName
                         + ": 機械に既に有るので送りませんでした。(--replace で置き換えます)");
            break;
        case SendFate::Failed:
            context_.sayFailure(program.targetName + ": " + program.message);
            break;
        case SendFate::NotSent:
            context_.say(program.targetName + ": " + program.message);
            break;
        }
    }

private:
    BatchContext& context_;
};

std::string preflightJson(const std::vector<PreflightRow>& rows)
{
    // Each value is finished JSON text, which jsonArray puts together; the findings are nested in
    // the same way.
    std::vector<std::string> values;
    for (const PreflightRow& row : rows) {
        JsonObject entry;
        entry.setJson("path", text(row.listed));
        entry.setJson("target", text(row.targetName));
        // The key is present even without an O-number, as null, so a reader finds the same members
        // in each row.
        if (row.oNumber)
            entry.setInteger("oNumber", *row.oNumber);
        else
            entry.setNull("oNumber");
        entry.setInteger("bytes", static_cast<std::int64_t>(row.bytes));
        entry.setJson("verdict", jsonString(verdictKey(row.verdict)));
        std::vector<std::string> findings;
        for (const PreflightFinding& finding : row.findings) {
            JsonObject item;
            item.setJson("verdict", jsonString(verdictKey(finding.verdict)));
            item.setJson("message", text(finding.message));
            findings.push_back(item.text());
        }
        entry.setJson("findings", jsonArray(findings));
        values.push_back(entry.text());
    }
    return jsonArray(values);
}

std::string programsJson(const std::vector<SentProgram>& programs)
{
    std::vector<std::string> values;
    for (const SentProgram& program : programs) {
        JsonObject entry;
        entry.setJson("path", text(program.listed));
        entry.setJson("target", text(program.targetName));
        entry.setJson("destination", text(program.destination));
        entry.setJson("state", jsonString(fateKey(program.fate)));
        entry.setInteger("size", static_cast<std::int64_t>(program.size));
        // The bare word null, not a quoted string: setJson takes text that is JSON already. An
        // empty digest or message thus reads as absent.
        entry.setJson("sha256", program.sha256.empty() ? "null" : jsonString(program.sha256));
        entry.setJson("message", program.message.empty() ? "null" : text(program.message));
        values.push_back(entry.text());
    }
    return jsonArray(values);
}

// What became of each listed line's file: the program it was sent as (with --join, all of them
// share the one joined program's fate).
void settleEntries(BatchContext& context, const std::vector<std::size_t>& entries,
                   const SendReport& sent, bool joined)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t program = joined ? 0 : i;
        // The engine may report fewer programs than there were sources. Such an entry keeps its
        // state, and runParsed turns a remaining "found" into "notSent" at the end.
        if (program >= sent.programs.size())
            continue;
        BatchEntry& entry = context.report.entries[entries[i]];
        entry.state = fateKey(sent.programs[program].fate);
        entry.target = sent.programs[program].destination;
    }
}

// "--start-at N1234" (or "1234") and "--start-at-line N" as a restart; problem set when they
// cannot be read.
std::optional<DripStart> dripStartOf(const BatchOptions& options, std::string& problem)
{
    // No restart asked for: problem stays untouched, and that is how the caller tells this from an
    // option that cannot be read, since both return nullopt.
    if (options.startAt.empty() && options.startAtLine.empty())
        return std::nullopt;
    if (!options.startAt.empty() && !options.startAtLine.empty()) {
        problem = "--start-at と --start-at-line は一緒に使えません。";
        return std::nullopt;
    }
    const bool block = !options.startAt.empty();
    std::string digits = block ? options.startAt : options.startAtLine;
    // "N1234" and "n1234" both become "1234". A lone "N" leaves nothing and is refused below. A
    // line number takes no such letter.
    if (block && !digits.empty() && (digits.front() == 'N' || digits.front() == 'n'))
        digits.erase(0, 1);
    // At most nine digits, so the largest value is 999999999 and std::stoll cannot overflow; a
    // sign, a blank or a decimal point is refused too.
    const bool number = !digits.empty() && digits.size() <= 9
        && digits.find_first_not_of("0123456789") == std::string::npos;
    // The order matters: std::stoll throws on text without digits, so it runs only after the check
    // has passed. Zero is refused for a line, as lines count from 1, but accepted for a block
    // number.
    if (!number || (!block && std::stoll(digits) == 0)) {
        problem = block ? "--start-at にはブロック番号 (N1234) を指定して下さい: " + options.startAt
                        : "--start-at-line には行番号 (1 から) を指定して下さい: "
                + options.startAtLine;
        return std::nullopt;
    }
    return DripStart{block ? DripStart::Kind::Block : DripStart::Kind::Line, std::stoll(digits)};
}

} // namespace

// shownLines are the list's lines with TABs expanded, as readList returns them. Failures are told
// through stopWith and the exit code, but a stop signal leaves as StopRequested, which runParsed
// catches.
int runSend(BatchContext& context, const std::vector<std::string>& shownLines,
            const BatchEnvironment& env)
{
    const BatchOptions& options = context.options;
    std::string problem;
    const MachineProfiles profiles = readBatchMachineProfiles(options, env, problem);
    if (!problem.empty()) {
        context.stopWith(problem);
        return kExitUsage;
    }
    // namedProfile can set another exit code through this argument; kExitIncomplete stands if it
    // does not.
    int refusedExit = kExitIncomplete;
    const MachineProfile* profile = namedProfile(profiles, options.machine, problem, refusedExit);
    if (!profile) {
        context.stopWith(problem);
        return refusedExit;
    }
    // commandJson holds JSON text, not plain values: strings must be quoted through text(), while
    // numbers and true or false are stored bare.
    context.report.commandJson["machine"] = text(profile->name);
    // Read before the files are gathered, so a mistyped restart ends as a usage error without that
    // work.
    const std::optional<DripStart> dripStart = dripStartOf(options, problem);
    if (!problem.empty()) {
        context.stopWith(problem);
        return kExitUsage;
    }

    const std::vector<SendSource> sources = batchSendSources(context, shownLines);
    if (sources.empty()) {
        context.stopWith("送るファイルが有りません。");
        return kExitIncomplete;
    }

    // Asked for only once there is something to send; a failure here is kExitIncomplete, not a
    // usage error.
    const ChannelCredentials credentials = batchCredentials(options, problem);
    if (!problem.empty()) {
        context.stopWith(problem);
        return kExitIncomplete;
    }
    ChannelError channelError;
    std::unique_ptr<MachineChannel> channel =
        makeChannel(*profile, context.files, credentials, channelError);
    if (!channel) {
        // A real send cannot go on without a channel, but a dry run can: the stand-alone channel
        // below still gives the preflight its destination names.
        if (!options.dryRun) {
            context.stopWith(channelError.message);
            return kExitIncomplete;
        }
        channel =
            std::make_unique<PreflightOnlyChannel>(profileDestinationText(*profile, context.files));
    }

    SendOptions sendOptions;
    sendOptions.dryRun = options.dryRun;
    sendOptions.replace = options.replace;
    sendOptions.join = options.join;
    sendOptions.dripStart = dripStart;
    sendOptions.history = context.history;
    sendOptions.invocation = context.invocation;
    sendOptions.listProgram = context.report.list;
    sendOptions.listHost = context.report.listHost.value_or(std::string());
    BatchSendUi ui(context);
    // The places in report.entries that belong to the sources, in step with them: entries[i] is
    // the entry of sources[i].
    const std::vector<std::size_t> entries = context.foundEntries(sources.size());
    const SendReport sent =
        sendPrograms(*profile, *channel, context.files, sources, sendOptions, ui);
    context.progress.clear();

    settleEntries(context, entries, sent, sent.programs.size() == 1 && sources.size() > 1);
    std::size_t sentCount = 0;
    std::size_t notSent = 0;
    // One program from several sources is taken as the joined one, and the report then names the
    // list in place of a single file.
    const bool joined = sent.programs.size() == 1 && sources.size() > 1;
    for (std::size_t i = 0; i < sent.programs.size(); ++i) {
        const SentProgram& program = sent.programs[i];
        // The report's lists name the listed file (the list itself for a joined program).
        const std::string& source =
            joined || i >= sources.size() ? context.report.list : sources[i].programPath;
        if (program.fate == SendFate::Sent) {
            ++sentCount;
            // Only programs that were sent add to the byte total.
            context.report.bytes += program.size;
        } else if (program.fate == SendFate::Kept) {
            context.report.kept.push_back(source);
        } else if (program.fate == SendFate::Failed) {
            context.report.failed.push_back({source, program.message, sources[i].sourceHost});
        } else {
            ++notSent;
        }
    }
    BatchReport& report = context.report;
    report.commandJson["preflight"] = preflightJson(sent.preflight);
    report.commandJson["programs"] = programsJson(sent.programs);
    report.commandJson["sent"] = std::to_string(sentCount);
    report.commandJson["notSent"] = std::to_string(notSent);
    report.commandJson["dryRun"] = options.dryRun ? "true" : "false";
    report.commandJson["refused"] = sent.refused ? "true" : "false";
    report.recorded = sent.recorded;
    // A transfer that could not be recorded is told on standard error and in the report, but does
    // not change the exit code: the programs themselves did arrive or fail on their own account.
    if (!sent.recordMessage.empty()) {
        report.historyError = sent.recordMessage;
        env.err << "vorpel-batch: " << escapeControls(sent.recordMessage) << std::endl;
    }
    // Placed after the report is filled and before the verdicts below, so an interrupted run still
    // lists its programs and exits with 128 + the signal: 130 for SIGINT, which is 2.
    if (const int signal = context.stopSignal())
        throw StopRequested{signal};

    // Tested before the dry run, so a dry run that finds a refused program exits with
    // kExitIncomplete.
    if (sent.refused) {
        // Refused by the preflight, or a restart that cannot be made (its own words).
        context.stopWith(anyRefused(sent.preflight) || sent.programs.empty()
                             ? std::string("送信前の確認で拒否されたプログラムが有るので、"
                                           "何も送りませんでした。")
                             : sent.programs.front().message);
        return kExitIncomplete;
    }
    if (options.dryRun) {
        context.say("送信前の確認だけをしました。(--dry-run: 何も送っていません)");
        // A listed file that is missing makes even a dry run incomplete.
        return report.missing.empty() ? kExitDone : kExitIncomplete;
    }
    // No return here: the counts below still follow, telling how far the send came before the
    // connection failed.
    if (sent.connection)
        context.stopWith(sent.connection->message);
    context.say("送信 " + std::to_string(sentCount) + "、残した "
                + std::to_string(report.kept.size()) + "、失敗 "
                + std::to_string(report.failed.size()) + "、送らなかった "
                + std::to_string(notSent));
    // A kept program counts against success: of three programs with two sent and one kept, 2 is
    // not 3 and the exit code is kExitIncomplete.
    const bool everySent =
        sentCount == sent.programs.size() && report.missing.empty() && report.failed.empty();
    return everySent && !sent.cancelled ? kExitDone : kExitIncomplete;
}

} // namespace vorpel
