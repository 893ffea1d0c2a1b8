#pragma once
// The send of a list's programs to a machine, one engine for the send window and vorpel-batch
// alike: the preflight first (nothing is sent when a program is refused), then one listing of
// what the control holds, then each program over one connection, asking before it replaces a
// program already there, read back and compared when the profile asks, and recorded in the
// transfer history with the SHA-256 of the exact bytes that went over the wire. The face only
// answers questions and shows progress (SendUi).
#include "machine/DripFeed.h"
#include "machine/MachineChannel.h"
#include "machine/MachineProfile.h"
#include "machine/Preflight.h"
#include "system/CopyEngine.h" // ReplaceAnswer
#include "system/TransferHistory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorpel {

class FileNamespace;

// One program of the list, as the scan found it.
struct SendSource {
    std::string programPath; // as the scan looks it up (code page 932)
    std::string sourceHost;  // where it was found
    // As the list spells it (code page 932): what the preflight shows and the history records;
    // empty: programPath.
    std::string listedPath = {};
};

enum class SendFate {
    Sent,    // whole at the control (and read back equal, when the profile reads back)
    Kept,    // already at the control; the user chose to keep it
    Failed,  // not sent, or sent and not read back equal: message says why
    NotSent, // the run ended before it (refused preflight, cancel, a connection lost for good)
};

struct SentProgram {
    std::string listed;      // UTF-8, as the preflight row
    std::string targetName;  // UTF-8
    std::string destination; // MachineChannel::destinationOf(targetName)
    std::uint64_t size = 0;  // bytes sent
    std::string sha256;      // of the bytes sent; empty unless Sent
    SendFate fate = SendFate::NotSent;
    std::string message; // Japanese, UTF-8, when Failed or NotSent
};

struct SendOptions {
    bool dryRun = false;  // the preflight only
    bool replace = false; // replace programs already at the control without asking
    bool join = false;    // send the list's joined program as one (also when the profile says so)
    // A drip-fed program restarted at a block (after a tool break): its "%" and head lines, then
    // the program from that block on. Only for one program to a drip-feeding line.
    std::optional<DripStart> dripStart;
    // The history the send is recorded in; none: not recorded.
    std::optional<HistoryPlace> history;
    std::string invocation;  // "vorpel" (the window) or the command line, as the history keeps it
    std::string listProgram; // the link file, as the history keeps it
    std::string listHost;
};

struct SendReport {
    std::vector<PreflightRow> preflight;
    bool refused = false;                   // a preflight row refused: nothing was sent
    bool cancelled = false;                 // the user (or a signal) stopped the run
    std::optional<ChannelError> connection; // the connection could not be made or was lost for good
    std::vector<SentProgram> programs;      // in list order (one when joined)
    std::string recordMessage; // what the user is told when the record could not be written
    bool recorded = false;     // every program sent is in the history
};

class SendUi {
public:
    virtual ~SendUi() = default;
    // The preflight's table, before anything is sent (also with dryRun).
    virtual void preflightDone(const std::vector<PreflightRow>& rows) { (void)rows; }
    // A program of that target name is already at the control (Cancel ends the run).
    virtual ReplaceAnswer confirmReplace(const std::string& targetName) = 0;
    // Before each program and while its bytes go; false: the user pressed stop.
    virtual bool progress(std::size_t donePrograms, std::size_t totalPrograms,
                          std::uint64_t doneBytes, std::uint64_t totalBytes,
                          const std::string& currentTarget) = 0;
    // A program has ended (whatever its fate), recorded already when sent.
    virtual void programDone(const SentProgram& program) { (void)program; }
};

// One program as it goes over the wire: the listed file (or the list, for a joined program),
// the size and SHA-256 of its bytes after the profile's line ends and "%", and those bytes when
// they are kept. A list's programs are not held in memory together: each is read again when it
// is sent (programBytes), and goes only if it is still the program that was checked.
struct PreparedProgram {
    std::string programPath; // as listed (code page 932); the list's own for a joined program
    std::string sourceHost;
    std::int64_t modifiedNs = 0;
    std::uint64_t size = 0;
    std::string sha256 = {}; // empty: the file could not be read (its row is refused)
    std::string bytes = {}; // kept for a lone or joined program, else empty

    bool readable() const { return !sha256.empty(); }
    bool bytesKept() const { return size == 0 || !bytes.empty(); }
};

// Every program of a send read, framed and checked, with the preflight's row of each (the
// clashes between them marked); a file that cannot be read, or is too large to pass, is a
// refused row with no digest. join: the list's joined program, one row named after the list
// (listProgram). The send and the verify of a machine both build their programs here, so they
// compare the very bytes a send would put.
struct PreparedSend {
    std::vector<PreflightRow> rows;
    std::vector<PreparedProgram> programs; // one per row
};
PreparedSend prepareSend(const MachineProfile& profile, const FileNamespace& files,
                         const std::vector<SendSource>& sources, bool join,
                         const std::string& listProgram, const std::string& listHost);

SendReport sendPrograms(const MachineProfile& profile, MachineChannel& channel,
                        const FileNamespace& files, const std::vector<SendSource>& sources,
                        const SendOptions& options, SendUi& ui);

} // namespace vorpel
