#pragma once
// Programs taken from a control into a folder of this machine, one engine for every channel:
// the channels that can list (FTP, a share) hand over what they hold, a serial line what the
// control punches out; both come through ReceiveSource. Each program is named by its O-number
// when the profile says so (digits only, whatever else the bytes hold), never written over an
// existing file (the next free name is taken, and said), written atomically, and recorded as a
// "receive" transfer with the SHA-256 of the bytes received. A program that broke off is kept
// as "FAILED-<time>-N" beside them, never under a program's name.
#include "machine/MachineChannel.h"
#include "machine/MachineProfile.h"
#include "system/TransferHistory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorpel {

class FileNamespace;

// One program as the control handed it over.
struct ReceivedProgram {
    std::string nameHint; // the control's name for it (UTF-8); empty when it gave none
    std::string origin;   // where it came from, as the history keeps it ("ftp://HOST/NC/O1234")
    std::string bytes;
    bool complete = true; // false: the transfer broke off (no closing "%", a lost connection)
};

// Where received programs come from, one at a time, in the order the control gives them.
class ReceiveSource {
public:
    virtual ~ReceiveSource() = default;
    // The next program into program; program left empty when there are no more. An error ends
    // the receive (program may still hold what arrived before it, marked incomplete).
    virtual ChannelStatus next(std::optional<ReceivedProgram>& program) = 0;
};

// The programs of a channel that can list: every one it holds, or only the one named (ASCII
// case ignored), in the listing's order. Opens the channel on the first call.
class ChannelReceiveSource : public ReceiveSource {
public:
    ChannelReceiveSource(MachineChannel& channel, std::optional<std::string> onlyName);
    ChannelStatus next(std::optional<ReceivedProgram>& program) override;

private:
    MachineChannel& channel_;
    std::optional<std::string> onlyName_;
    std::vector<std::string> names_;
    std::size_t nextName_ = 0;
    bool listed_ = false;
};

enum class ReceiveFate {
    Saved,      // written under its name (or the next free one)
    Incomplete, // broke off: kept as FAILED-... and not recorded
    Failed,     // could not be written
};

struct ReceivedFile {
    std::string nameHint;  // UTF-8, as the control named it
    std::string savedName; // UTF-8, the file's name in DEST; empty when nothing was written
    std::string savedHost; // host path of the file written
    bool renamed = false;  // the name was taken: the next free one was used
    std::uint64_t size = 0;
    std::string sha256; // of the bytes received and written
    ReceiveFate fate = ReceiveFate::Saved;
    std::string message; // Japanese, UTF-8: a rename, why it failed or broke off
};

struct ReceiveOptions {
    std::optional<HistoryPlace> history; // none: not recorded
    std::string invocation;
};

struct ReceiveReport {
    std::vector<ReceivedFile> files;
    std::optional<ChannelError> error; // what ended the receive early
    bool recorded = false;             // every saved file is in the history
    std::string recordMessage;         // what the user is told when the record is not whole
};

class ReceiveUi {
public:
    virtual ~ReceiveUi() = default;
    // Between programs: false stops the receive there.
    virtual bool keepGoing() { return true; }
    // A program has been written (or kept as FAILED-...) or failed.
    virtual void fileDone(const ReceivedFile& file) { (void)file; }
};

// The name a received program gets in DEST before clashes are looked at: "O" and the O-number's
// digits and the profile's Extension when the profile names by O-number and the program has
// one; else the control's name reduced to one plain file name; none when neither gives a name.
std::optional<std::string> receivedName(const MachineProfile& profile,
                                        const ReceivedProgram& program);

// Receives into the existing folder hostFolder (UTF-8 host path).
ReceiveReport receivePrograms(const MachineProfile& profile, ReceiveSource& source,
                              const FileNamespace& files, const std::string& hostFolder,
                              const ReceiveOptions& options, ReceiveUi& ui);

} // namespace vorpel
