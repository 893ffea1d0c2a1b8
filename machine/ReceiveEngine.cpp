/*
 * Pulls programs from a source one at a time and writes each to a host folder under a name free
 * there. receivePrograms builds one ReceiveRun, whose loop asks the source for a program, saves
 * it, and only then looks at the status that came with it. ChannelReceiveSource feeds that loop
 * from a channel, opening and listing it on the first request. Saving goes through receivedName
 * for the wanted name, then through the list of taken names, which grows with each file written so
 * that later programs avoid earlier ones. Programs saved under a proper name also go to the
 * recording, which is closed after the loop.
 */
#include "machine/ReceiveEngine.h"

#include "core/PlainText.h"
#include "machine/MachineRecording.h"
#include "machine/Preflight.h"
#include "system/Cp932Codec.h"
#include "system/FileErrorText.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "system/Sha256.h"
#include "system/SystemCalls.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

namespace vorpel {

ChannelReceiveSource::ChannelReceiveSource(MachineChannel& channel,
                                           std::optional<std::string> onlyName)
    : channel_(channel), onlyName_(std::move(onlyName))
{}

ChannelStatus ChannelReceiveSource::next(std::optional<ReceivedProgram>& program)
{
    program.reset();
    if (!listed_) {
        // Set before the channel is tried, so a failed open or listing is not repeated: a later
        // call finds names_ empty and reports the end.
        listed_ = true;
        if (ChannelStatus opened = channel_.open())
            return opened;
        std::vector<std::string> held;
        if (ChannelStatus listing = channel_.listNames(held))
            return listing;
        for (std::string& name : held) {
            // Names differing only in case all match onlyName_, so one requested name can yield
            // several programs.
            if (!onlyName_ || equalsIgnoringAsciiCase(name, *onlyName_))
                names_.push_back(std::move(name));
        }
        if (onlyName_ && names_.empty())
            return ChannelError{ChannelErrorKind::NotFound, *onlyName_ + " は機械に有りません。"};
    }
    if (nextName_ == names_.size())
        return std::nullopt;
    // The index moves on before the transfer, so a program that fails is not asked for again.
    const std::string& name = names_[nextName_++];
    ReceivedProgram got;
    got.nameHint = name;
    got.origin = channel_.destinationOf(name);
    // The callback never asks to stop: a cancel takes effect between programs, through keepGoing.
    ChannelStatus status = channel_.get(name, got.bytes, [](std::uint64_t) { return true; });
    if (status) {
        got.complete = false;
        // With no bytes there is nothing to keep and only the error goes back; otherwise the
        // partial program and the error are returned together.
        if (got.bytes.empty())
            return status;
    }
    program = std::move(got);
    return status;
}

namespace {

// A name the control gave, used only when it is one plain file name: no folder, no hidden
// or relative name, nothing that drives a terminal.
std::optional<std::string> plainName(std::string_view hint)
{
    // Both separators count: "NC/O1234" and "NC\O1234" give "O1234", and a hint ending in a
    // separator becomes empty and is rejected below.
    const std::size_t slash = hint.find_last_of("/\\");
    if (slash != std::string_view::npos)
        hint.remove_prefix(slash + 1);
    if (hint.empty() || hint[0] == '.' || hint.size() > 255)
        return std::nullopt;
    for (const char c : hint) {
        // Where char is signed, the bytes of a Japanese UTF-8 name would be negative and fail the
        // control-character test without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == ':')
            return std::nullopt;
    }
    return std::string(hint);
}

// "O1234.NC" → "O1234 (2).NC": the name with the attempt before its extension.
std::string numberedName(const std::string& name, int attempt)
{
    const std::size_t dot = name.rfind('.');
    // Only the last dot splits: "A.B.NC" gives "A.B (2).NC". With no dot, or only a leading one,
    // the number goes at the end.
    const std::size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, cut) + " (" + std::to_string(attempt) + ")" + name.substr(cut);
}

std::string timestampText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string withoutTrailingSlash(std::string folder)
{
    // Stops at one character, so the root folder "/" survives.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Good for one run, since run moves the report out. hostFolder_ must stay declared before
// recording_, whose initializer reads it.
class ReceiveRun {
public:
    ReceiveRun(const MachineProfile& profile, const FileNamespace& files, std::string hostFolder,
               const ReceiveOptions& options, ReceiveUi& ui)
        : profile_(profile), files_(files),
          hostFolder_(withoutTrailingSlash(std::move(hostFolder))), ui_(ui),
          recording_(options.history, files,
                     MachineTransfer{std::string(kReceiveCommand),
                                     options.invocation,
                                     profile.name,
                                     hostFolder_,
                                     {},
                                     {}})
    {
        files_.system().listFolder(hostFolder_, taken_);
    }

    ReceiveReport run(ReceiveSource& source)
    {
        while (ui_.keepGoing()) {
            std::optional<ReceivedProgram> program;
            ChannelStatus status = source.next(program);
            // Saved before the status is examined, because a broken transfer can deliver its
            // partial bytes along with the error.
            if (program)
                save(*program);
            if (status) {
                report_.error = std::move(status);
                break;
            }
            if (!program)
                break;
        }
        report_.recordMessage = recording_.end();
        report_.recorded = recording_.recorded();
        return std::move(report_);
    }

private:
    std::string pathOf(const std::string& name) const
    {
        return (hostFolder_ == "/" ? hostFolder_ : hostFolder_ + "/") + name;
    }

    bool isTaken(const std::string& name) const
    {
        // A file differing only in letter case is the same program to the shop (and the same
        // file to the windows' paths): it is never written over either.
        return std::any_of(taken_.begin(), taken_.end(), [&](const std::string& existing) {
            return equalsIgnoringAsciiCase(existing, name);
        });
    }

    // The first free name of name, name itself first.
    std::string freeName(const std::string& name) const
    {
        std::string candidate = name;
        for (int attempt = 2; isTaken(candidate); ++attempt)
            candidate = numberedName(name, attempt);
        return candidate;
    }

    void save(const ReceivedProgram& program)
    {
        ReceivedFile file;
        file.nameHint = program.nameHint;
        file.size = program.bytes.size();
        std::string wanted;
        if (!program.complete) {
            file.fate = ReceiveFate::Incomplete;
            // The counter is shared with the unnamed case below, so two such files within the same
            // second still get different names.
            wanted = "FAILED-" + timestampText() + "-" + std::to_string(++incomplete_);
        } else if (std::optional<std::string> name = receivedName(profile_, program)) {
            wanted = std::move(*name);
        } else {
            // Neither an O-number nor a usable name: kept, and named so that nobody takes it
            // for a program of the shop's.
            file.fate = ReceiveFate::Incomplete;
            wanted = "FAILED-" + timestampText() + "-" + std::to_string(++incomplete_);
        }
        file.savedName = freeName(wanted);
        file.renamed = file.savedName != wanted;
        file.savedHost = pathOf(file.savedName);
        if (const int rc = replaceFile(files_.system(), file.savedHost, program.bytes,
                                       Durability::OnDisk, 0644u);
            rc != 0) {
            // A failed write is reported and the run goes on; its name is not added to taken_, so
            // a later program may use it.
            file.fate = ReceiveFate::Failed;
            file.message = file.savedName + " に書き込めません。(" + systemReasonText(rc) + ")";
            file.savedName.clear();
            file.savedHost.clear();
            ui_.fileDone(file);
            report_.files.push_back(std::move(file));
            return;
        }
        // Without this, a second program with the same O-number in this run would be given the
        // same file name.
        taken_.push_back(file.savedName);
        file.sha256 = sha256Hex(program.bytes);
        if (file.fate == ReceiveFate::Incomplete) {
            file.message =
                std::string(program.complete ? "名前もO番号も無いので " : "途中で切れたので ")
                + file.savedName + " として残しました。";
        } else {
            if (file.renamed)
                file.message =
                    wanted + " は既に有るので " + file.savedName + " として保存しました。";
            // The recorded path falls back in steps: the program path, the saved name in CP932,
            // then that name in UTF-8.
            std::string programPath = files_.toProgramPath(file.savedHost).value_or("");
            if (programPath.empty())
                programPath = utf8ToCp932(file.savedName).value_or(file.savedName);
            recording_.add({programPath, program.origin, file.savedHost, 0}, program.bytes);
        }
        ui_.fileDone(file);
        report_.files.push_back(std::move(file));
    }

    const MachineProfile& profile_;
    const FileNamespace& files_;
    std::string hostFolder_;
    ReceiveUi& ui_;
    MachineRecording recording_;
    ReceiveReport report_;
    std::vector<std::string> taken_;
    int incomplete_ = 0;
};

} // namespace

std::optional<std::string> receivedName(const MachineProfile& profile,
                                        const ReceivedProgram& program)
{
    // A punched program comes without a name: its O-number is all there is to name it by.
    if (profile.names == ProgramNaming::ONumber || profile.channel == MachineChannelKind::Serial) {
        if (const std::optional<int> number = programONumber(program.bytes);
            number && *number >= 0) {
            char digits[16];
            // Pads to at least four digits: 12 gives "O0012", 12345 gives "O12345".
            std::snprintf(digits, sizeof digits, "O%04d", *number);
            if (std::optional<std::string> name = plainName(digits + profile.extension))
                return name;
            // Reached when the extension makes the whole name unusable, for instance by holding a
            // colon; the number alone still names the program.
            return std::string(digits);
        }
    }
    // Also the way out for a serial program without an O-number; an empty hint then gives no name,
    // and save keeps it as FAILED-.
    return plainName(program.nameHint);
}

ReceiveReport receivePrograms(const MachineProfile& profile, ReceiveSource& source,
                              const FileNamespace& files, const std::string& hostFolder,
                              const ReceiveOptions& options, ReceiveUi& ui)
{
    return ReceiveRun(profile, files, hostFolder, options, ui).run(source);
}

} // namespace vorpel
