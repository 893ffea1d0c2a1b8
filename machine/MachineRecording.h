#pragma once
// What a send or a receive puts in the transfer history, written once for both faces: the
// transfer names the profile (so that "history --dest MC3" finds it) and the channel's
// destination, each program the exact bytes that went over the wire and where they went. The
// record is begun with the first program that got through and each program added as it is done,
// so a run stopped at any moment keeps every program it finished.
#include "machine/MachineProfile.h"
#include "system/TransferHistory.h"
#include "system/TransferRecorder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

class FileNamespace;

inline constexpr std::string_view kSendCommand = "send";
inline constexpr std::string_view kReceiveCommand = "receive";

// The facts of one run between this machine and a control.
struct MachineTransfer {
    std::string command;     // kSendCommand or kReceiveCommand
    std::string invocation;  // "vorpel" or the command line
    std::string profile;     // the profile's name: the history's destinationProgram
    std::string destination; // the channel's whole destination (send), or DEST's host path
    std::string listProgram; // send: the link file, as listed; receive: empty
    std::string listHost;
};

// One program moved: its bytes are hashed here, so the digest is always of what was moved.
struct MachineFile {
    std::string programPath; // send: as listed; receive: the file written, as a program path
    std::string sourceHost;  // send: where it was read; receive: the control's name for it
    std::string targetHost;  // send: MachineChannel::destinationOf; receive: the file written
    std::int64_t modifiedNs = 0;
};

// The record of one run, written as it goes; nothing at all without a history place.
class MachineRecording {
public:
    MachineRecording(const std::optional<HistoryPlace>& place, const FileNamespace& files,
                     MachineTransfer transfer);
    ~MachineRecording();
    MachineRecording(const MachineRecording&) = delete;
    MachineRecording& operator=(const MachineRecording&) = delete;

    // One program done; bytes are what went over the wire (after line ends and "%").
    void add(const MachineFile& file, std::string_view bytes);
    // The same for bytes whose size and SHA-256 are known already.
    void add(const MachineFile& file, std::uint64_t size, std::string sha256);
    // The run has ended: what waited in the pending file is tried once more. Returns what the
    // user is told when the record is not whole in the history (empty when it is, or when
    // nothing was recorded).
    std::string end();
    // Every program added is in the history.
    bool recorded() const;

private:
    std::optional<HistoryPlace> place_;
    const FileNamespace& files_;
    MachineTransfer transfer_;
    std::unique_ptr<TransferRecorder> recorder_;
    bool ended_ = false;
};

} // namespace vorpel
