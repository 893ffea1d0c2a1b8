#include "machine/SendEngine.h"

#include "core/FileError.h"
#include "core/PathText.h"
#include "core/PlainText.h"
#include "machine/MachineRecording.h"
#include "system/Cp932Codec.h"
#include "system/FileErrorText.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"
#include "system/JoinFiles.h"
#include "system/Sha256.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace vorpel {
namespace {

// Without a MaxBytes no control takes programs near this; a larger file is refused before it
// fills the memory.
constexpr std::uint64_t kProgramReadLimit = 256ull << 20;

// A program is read up to this bound. The profile's line ends can at most halve a file (CR LF
// sent as LF), so a file past twice MaxBytes cannot pass the preflight whatever its line ends,
// and is refused without being read whole.
std::uint64_t readBound(const MachineProfile& profile)
{
    if (!profile.maxBytes)
        return kProgramReadLimit;
    return std::min(kProgramReadLimit, 2 * *profile.maxBytes + 2);
}

std::string utf8Of(std::string_view cp932)
{
    std::optional<std::string> text = cp932ToUtf8(cp932);
    return text ? std::move(*text) : std::string(cp932);
}

std::string fileFailureText(const FileError& error)
{
    std::string text = fileErrorMessage(error);
    if (error.cause() != 0 && !error.isTooLarge() && !error.isOutOfMemory())
        text += "(" + systemReasonText(error.cause()) + ")";
    return text;
}

PreflightRow unreadableRow(std::string_view listedUtf8, std::string message)
{
    PreflightRow row;
    row.listed = std::string(listedUtf8);
    row.targetName = std::string(fileNameOfProgramPath(listedUtf8));
    row.verdict = PreflightVerdict::Refused;
    row.findings.push_back({PreflightVerdict::Refused, std::move(message)});
    return row;
}

std::int64_t modifiedNsOf(SystemCalls& sys, const std::string& hostPath)
{
    EntryStatus status;
    if (sys.statPath(hostPath, status) != 0)
        return 0;
    return static_cast<std::int64_t>(status.modified.tv_sec) * 1'000'000'000
        + status.modified.tv_nsec;
}

// The join's text of every listed file, gathered in memory: the bytes the join would write.
class StringSink : public JoinSink {
public:
    void append(std::string text) override { bytes += text; }
    std::string recycledBuffer() override { return {}; }
    std::string bytes;
};

// The name a joined program is listed under: the list's name with ".NC", as the join names an
// output without an extension. A profile naming by O-number renames it by its O-number.
std::string joinedListedName(const std::string& listProgram)
{
    std::string name(fileNameOfProgramPath(listProgram));
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    if (name.empty())
        name = "JOIN";
    return name + ".NC";
}

bool readsBack(const MachineProfile& profile)
{
    switch (profile.channel) {
    case MachineChannelKind::Ftp:
        return profile.ftp.readBack;
    case MachineChannelKind::Folder:
        // Reading back the file just written costs little and proves what the share holds.
        return true;
    case MachineChannelKind::Serial:
        return false;
    }
    return false;
}

bool lostConnection(const ChannelError& error)
{
    return error.kind == ChannelErrorKind::Connect || error.kind == ChannelErrorKind::Timeout;
}

bool heldAlready(const std::vector<std::string>& held, const std::string& name)
{
    // Controls and shares often ignore letter case: a program that differs only in case is
    // asked about rather than silently put beside (or over) the one there.
    return std::any_of(held.begin(), held.end(), [&](const std::string& existing) {
        return equalsIgnoringAsciiCase(existing, name);
    });
}

// The file at host read into bytes (whose memory is reused) and framed as it goes over the wire.
void readFramed(const MachineProfile& profile, const FileNamespace& files, const std::string& host,
                const std::string& programPath, std::string& bytes)
{
    readHostFileInto(files.system(), host, programPath, bytes, readBound(profile));
    bytes = frameProgram(profile, std::move(bytes));
}

// What prepareSend records of a program's framed bytes.
void describeBytes(PreparedProgram& program, const std::string& bytes)
{
    program.size = bytes.size();
    program.sha256 = sha256Hex(bytes);
}

// A list this long has its programs read and hashed on two cores; a shorter one is not worth
// a thread (and its files are read one after another, as a test's seam expects).
constexpr std::size_t kProgramsForTwoCores = 16;

bool usesTwoCores(std::size_t programs)
{
    return programs >= kProgramsForTwoCores && std::thread::hardware_concurrency() > 1;
}

// One program of the list read, framed, described and checked; bytes is the buffer it passes
// through.
void prepareOne(const MachineProfile& profile, const FileNamespace& files,
                const SendSource& source, bool keep, std::string& bytes, PreflightRow& row,
                PreparedProgram& program)
{
    const std::string& spelled = source.listedPath.empty() ? source.programPath : source.listedPath;
    const std::string listed = utf8Of(spelled);
    program = PreparedProgram{spelled, source.sourceHost};
    try {
        readFramed(profile, files, source.sourceHost, source.programPath, bytes);
        program.modifiedNs = modifiedNsOf(files.system(), source.sourceHost);
        describeBytes(program, bytes);
        row = preflightProgram(profile, listed, bytes);
        if (keep)
            program.bytes = bytes;
    } catch (const FileError& error) {
        row = unreadableRow(listed, fileFailureText(error));
    }
}

void readEach(const MachineProfile& profile, const FileNamespace& files,
              const std::vector<SendSource>& sources, PreparedSend& prepared)
{
    // The programs pass through a buffer: a list of thousands holds one or two programs in
    // memory at a time, and each is read again when it is sent. A lone program is kept.
    const std::size_t count = sources.size();
    const bool keep = count == 1;
    prepared.rows.resize(count);
    prepared.programs.resize(count);
    const auto prepareRange = [&](std::size_t first, std::size_t last) {
        std::string bytes;
        for (std::size_t i = first; i < last; ++i)
            prepareOne(profile, files, sources[i], keep, bytes, prepared.rows[i],
                       prepared.programs[i]);
    };
    if (!usesTwoCores(count)) {
        prepareRange(0, count);
        return;
    }
    // The second half on a thread of its own; each row lands in its own place in list order.
    const std::size_t half = count / 2;
    std::exception_ptr failed;
    std::thread second([&] {
        try {
            prepareRange(half, count);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    try {
        prepareRange(0, half);
    } catch (...) {
        second.join();
        throw;
    }
    second.join();
    if (failed)
        std::rethrow_exception(failed);
}

void readJoined(const MachineProfile& profile, const FileNamespace& files,
                const std::vector<SendSource>& sources, const std::string& listProgram,
                const std::string& listHost, PreparedSend& prepared)
{
    const std::string listed = utf8Of(joinedListedName(listProgram));
    PreparedProgram program{listProgram, listHost};
    StringSink joined;
    try {
        for (const SendSource& source : sources) {
            // A file whose text comes out empty adds nothing, as the join's default.
            appendJoinText(joined, files, source.programPath, [] { return false; });
            if (joined.bytes.size() > readBound(profile))
                throw FileError::tooLarge(source.programPath,
                                          std::to_string(readBound(profile)) + " バイト");
        }
        program.bytes = frameProgram(profile, std::move(joined.bytes));
        describeBytes(program, program.bytes);
        prepared.rows.push_back(preflightProgram(profile, listed, program.bytes));
    } catch (const FileError& error) {
        program = PreparedProgram{listProgram, listHost};
        prepared.rows.push_back(unreadableRow(listed, fileFailureText(error)));
    }
    prepared.programs.push_back(std::move(program));
}

class SendRun {
public:
    SendRun(const MachineProfile& profile, MachineChannel& channel, const FileNamespace& files,
            const SendOptions& options, SendUi& ui)
        : profile_(profile), channel_(channel), files_(files), options_(options), ui_(ui)
    {}

    SendReport run(const std::vector<SendSource>& sources)
    {
        PreparedSend prepared =
            prepareSend(profile_, files_, sources, options_.join || profile_.join,
                        options_.listProgram, options_.listHost);
        report_.preflight = std::move(prepared.rows);
        programs_ = std::move(prepared.programs);
        for (std::size_t i = 0; i < programs_.size(); ++i) {
            SentProgram& sent = report_.programs.emplace_back();
            sent.listed = report_.preflight[i].listed;
            sent.targetName = report_.preflight[i].targetName;
            sent.size = programs_[i].size;
            sent.destination = channel_.destinationOf(sent.targetName);
        }
        ui_.preflightDone(report_.preflight);
        if (anyRefused(report_.preflight)) {
            report_.refused = true;
            settleRest(0, "送信前の確認で送れないプログラムが有るので、何も送りませんでした。");
            return std::move(report_);
        }
        if (options_.dripStart && !restartAt(*options_.dripStart))
            return std::move(report_);
        if (options_.dryRun)
            return std::move(report_);

        if (ChannelStatus opened = channel_.open()) {
            report_.connection = *opened;
            settleRest(0, opened->message);
            return std::move(report_);
        }
        if (!listHeld())
            return std::move(report_);
        sendAll();
        channel_.close();
        report_.recordMessage = recording_.end();
        report_.recorded = recording_.recorded();
        return std::move(report_);
    }

private:
    // Cuts the one program down to what a restart at start sends; false (and nothing sent) when
    // it cannot be: the bytes recorded are then those that go over the line.
    bool restartAt(const DripStart& start)
    {
        std::string why;
        if (profile_.channel != MachineChannelKind::Serial || profile_.serial.mode != SerialMode::Drip)
            why = "途中からの送信は Mode=drip の機械にだけ出来ます。";
        else if (programs_.size() != 1)
            why = "途中からの送信は一つのプログラムにだけ出来ます（--join で一つにして下さい）。";
        if (why.empty()) {
            PreparedProgram& program = programs_.front();
            DripProgram drip = dripFrom(program.bytes, start);
            if (drip.found()) {
                program.bytes = std::move(drip.bytes);
                describeBytes(program, program.bytes);
                report_.programs.front().size = program.size;
                return true;
            }
            why = drip.message;
        }
        report_.refused = true;
        settleRest(0, why);
        return false;
    }

    // The one listing of what the control holds; false when the run ends on it.
    bool listHeld()
    {
        ChannelStatus listed = channel_.listNames(held_);
        if (!listed)
            return true;
        if (listed->kind == ChannelErrorKind::Unsupported) {
            held_.clear(); // a channel that cannot list: nothing to ask about
            return true;
        }
        report_.connection = *listed;
        channel_.close();
        settleRest(0, listed->message);
        return false;
    }

    void sendAll()
    {
        std::uint64_t totalBytes = 0;
        for (const PreparedProgram& program : programs_)
            totalBytes += program.size;
        bool replaceAll = options_.replace;
        std::uint64_t doneBytes = 0;
        for (std::size_t i = 0; i < programs_.size(); ++i) {
            SentProgram& sent = report_.programs[i];
            const PreparedProgram& program = programs_[i];
            if (!ui_.progress(i, programs_.size(), doneBytes, totalBytes, sent.targetName)) {
                report_.cancelled = true;
                settleRest(i, "中断したので送りませんでした。");
                return;
            }
            if (!replaceAll && heldAlready(held_, sent.targetName)) {
                const ReplaceAnswer answer = ui_.confirmReplace(sent.targetName);
                if (answer == ReplaceAnswer::Cancel) {
                    report_.cancelled = true;
                    settleRest(i, "中断したので送りませんでした。");
                    return;
                }
                if (answer == ReplaceAnswer::No) {
                    sent.fate = SendFate::Kept;
                    sent.message = "既に有るので送りませんでした。";
                    doneBytes += program.size;
                    ui_.programDone(sent);
                    continue;
                }
                if (answer == ReplaceAnswer::YesToAll)
                    replaceAll = true;
            }
            const std::optional<ChannelError> failure = sendOne(i, doneBytes, totalBytes);
            doneBytes += program.size;
            if (!failure) {
                sent.fate = SendFate::Sent;
                sent.sha256 = program.sha256;
                recording_.add(
                    {program.programPath, program.sourceHost, sent.destination, program.modifiedNs},
                    program.size, program.sha256);
                held_.push_back(sent.targetName);
                ui_.programDone(sent);
                continue;
            }
            if (failure->kind == ChannelErrorKind::Stopped) {
                // Stopped mid-program: the channel left nothing under its name.
                report_.cancelled = true;
                settleRest(i, "中断したので送りませんでした。");
                ui_.programDone(sent);
                return;
            }
            sent.fate = SendFate::Failed;
            sent.message = failure->message;
            ui_.programDone(sent);
            if (lostConnection(*failure)) {
                // One try to reach the control again: the run goes on only over a connection
                // that works, never program after program into a dead one.
                channel_.close();
                if (ChannelStatus again = channel_.open()) {
                    report_.connection = *again;
                    settleRest(i + 1, again->message);
                    return;
                }
            }
        }
    }

    // Puts program i and reads it back when the profile asks; the failure, if any.
    std::optional<ChannelError> sendOne(std::size_t i, std::uint64_t doneBytes,
                                        std::uint64_t totalBytes)
    {
        const SentProgram& sent = report_.programs[i];
        const PreparedProgram& program = programs_[i];
        if (std::optional<ChannelError> unready = ready(i))
            return unready;
        const std::string& bytes = program.bytesKept() ? program.bytes : current_;
        const ChannelProgress progress = [&](std::uint64_t done) {
            return ui_.progress(i, programs_.size(), doneBytes + done, totalBytes, sent.targetName);
        };
        if (ChannelStatus put = channel_.put(sent.targetName, bytes, progress))
            return put;
        if (!readsBack(profile_))
            return std::nullopt;
        std::string held;
        if (ChannelStatus got =
                channel_.get(sent.targetName, held, [](std::uint64_t) { return true; })) {
            got->message = "送信しましたが、読み返せません。" + got->message;
            return got;
        }
        if (sha256Hex(held) != program.sha256)
            return ChannelError{ChannelErrorKind::Refused,
                                "送信しましたが、読み返した内容が送信した内容と一致しません。"};
        return std::nullopt;
    }

    // A program read again for its send: its bytes, or why it cannot go.
    struct Loaded {
        std::string bytes;
        std::optional<ChannelError> failure;
    };

    // Reads a program that is not kept again into buffer (whose memory it keeps), as it was
    // checked: it fails if it cannot be read or is no longer the program checked, and then
    // nothing of it is sent.
    Loaded load(const PreparedProgram& program, std::string buffer) const
    {
        Loaded loaded{std::move(buffer), std::nullopt};
        try {
            readFramed(profile_, files_, program.sourceHost, program.programPath, loaded.bytes);
            if (loaded.bytes.size() != program.size || sha256Hex(loaded.bytes) != program.sha256)
                throw FileError::changedSinceChecked(program.programPath);
        } catch (const FileError& error) {
            loaded.failure = ChannelError{ChannelErrorKind::Local, fileFailureText(error)};
        }
        return loaded;
    }

    // Program i's bytes in current_ (a kept program has its own), or why it cannot go.
    std::optional<ChannelError> ready(std::size_t i)
    {
        if (programs_[i].bytesKept())
            return std::nullopt;
        Loaded loaded = load(programs_[i], std::move(current_));
        current_ = std::move(loaded.bytes);
        return std::move(loaded.failure);
    }

    // Every program from index first on that has no fate yet is not sent, for why.
    void settleRest(std::size_t first, const std::string& why)
    {
        for (std::size_t i = first; i < report_.programs.size(); ++i) {
            SentProgram& sent = report_.programs[i];
            if (sent.fate == SendFate::NotSent && sent.message.empty())
                sent.message = why;
        }
    }

    const MachineProfile& profile_;
    MachineChannel& channel_;
    const FileNamespace& files_;
    const SendOptions& options_;
    SendUi& ui_;
    SendReport report_;
    std::vector<PreparedProgram> programs_;
    std::string current_; // the program being sent, when it is not kept
    std::vector<std::string> held_;
    MachineRecording recording_{options_.history, files_,
                                MachineTransfer{std::string(kSendCommand), options_.invocation,
                                                profile_.name, channel_.destination(),
                                                options_.listProgram, options_.listHost}};
};

} // namespace

PreparedSend prepareSend(const MachineProfile& profile, const FileNamespace& files,
                         const std::vector<SendSource>& sources, bool join,
                         const std::string& listProgram, const std::string& listHost)
{
    PreparedSend prepared;
    if (join)
        readJoined(profile, files, sources, listProgram, listHost, prepared);
    else
        readEach(profile, files, sources, prepared);
    markTargetClashes(profile, prepared.rows);
    return prepared;
}

SendReport sendPrograms(const MachineProfile& profile, MachineChannel& channel,
                        const FileNamespace& files, const std::vector<SendSource>& sources,
                        const SendOptions& options, SendUi& ui)
{
    return SendRun(profile, channel, files, options, ui).run(sources);
}

} // namespace vorpel
