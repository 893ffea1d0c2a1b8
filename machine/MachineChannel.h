#pragma once
// The way programs reach a control: one connection for a whole run, over which the run lists
// what the control holds, puts programs and gets them back. FTP (machine/FtpChannel), a mounted
// share or stick (machine/FolderChannel) and RS-232 (machine/SerialChannel) stand behind it; the
// send, verify and receive of both faces drive it and never know which one it is.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

enum class ChannelErrorKind {
    Connect,        // the control cannot be reached, or the connection broke
    Login,          // user or password refused
    Tls,            // FTPS asked for and not given, or the certificate refused
    Timeout,        // the control stopped answering (or stayed in XOFF) for the profile's time
    NotFound,       // no such program at the control
    Refused,        // the control refused the program (a reply code, a full memory)
    Busy,           // the device is held by another sender
    Stopped,        // the user or a signal stopped the transfer
    Local,          // a local error (a file, a device that cannot be set up)
    Unsupported,    // this channel cannot do that (list over RS-232, say)
};

struct ChannelError {
    ChannelErrorKind kind = ChannelErrorKind::Connect;
    // Japanese, UTF-8, for the user; a control's reply text in it is kept as it came (the
    // faces escape control bytes where they show it). Never holds a password.
    std::string message;
};

// None: done.
using ChannelStatus = std::optional<ChannelError>;

// Bytes moved so far of the current program; false asks the channel to stop at once (the
// transfer then ends with ChannelErrorKind::Stopped and leaves nothing under the real name).
using ChannelProgress = std::function<bool(std::uint64_t bytesDone)>;

// How an FTP channel logs in: the password given (read from standard input or asked by the
// window), else the user's ~/.netrc through libcurl's own reader. Never from the settings file
// or the command line, never written anywhere.
struct ChannelCredentials {
    std::optional<std::string> password;
    std::string netrcPath; // empty: $HOME/.netrc
};

class MachineChannel {
public:
    virtual ~MachineChannel() = default;

    // Where a program of that name ends up, as the history records it: "ftp://HOST/FOLDER/NAME",
    // "serial:/dev/ttyUSB0", or the folder's host path and the name.
    virtual std::string destinationOf(std::string_view name) const = 0;
    // The whole destination, without a program name: "ftp://HOST/FOLDER", "serial:DEVICE", the
    // folder's host path.
    virtual std::string destination() const = 0;

    // Makes the connection (logs in); a run calls it once and sends every program over it.
    virtual ChannelStatus open() = 0;
    // The names of the programs the control holds now, in one listing.
    virtual ChannelStatus listNames(std::vector<std::string>& names) = 0;
    // Stores the program under name, whole or not at all: a broken transfer leaves nothing under
    // name (unless the control cannot rename, when the name is all there is). An existing
    // program of that name is replaced: the caller asked first.
    virtual ChannelStatus put(const std::string& name, std::string_view bytes,
                              const ChannelProgress& progress) = 0;
    // The program's bytes as the control holds them.
    virtual ChannelStatus get(const std::string& name, std::string& bytes,
                              const ChannelProgress& progress) = 0;
    // Ends the connection politely; also done by the destructor.
    virtual void close() = 0;
};

} // namespace vorpel
