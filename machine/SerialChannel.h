#pragma once
// A program sent to a control over RS-232, framed as the profile says: Leader NULs, DC2 when the
// control wants DC codes, the program's bytes, DC4, Leader NULs again.
//
// The flow control is the program's own, since USB adapters' drivers often ignore the driver's:
// the bytes go in small blocks, each drained before the next and none faster than the line
// carries it (SerialPacing), and before each block the channel reads what the control sent.
// After an XOFF (DC3) nothing more is sent until XON (DC1); with
// Flow=rts nothing is sent while CTS is down. So the most a control receives after saying XOFF
// is the one block already on its way. A control that stays in XOFF longer than the profile's
// time-out ends the send (ChannelErrorKind::Timeout); there is no time-out on the send as a
// whole, since a drip-fed program is sent as the control runs it, for hours.
//
// RS-232 carries no names: the control files the program under its O-number, cannot be asked
// what it holds, and sends programs back only when the operator punches them out (see
// machine/PunchedStream.h).
#include "machine/MachineChannel.h"
#include "machine/MachineProfile.h"
#include "machine/SerialPort.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorpel {

// The control's flow-control and framing bytes.
inline constexpr char serialXon = '\x11';  // DC1: the control takes bytes again
inline constexpr char serialDc2 = '\x12';  // before the program when DcCodes=1
inline constexpr char serialXoff = '\x13'; // DC3: the control's buffer is full
inline constexpr char serialDc4 = '\x14';  // after the program when DcCodes=1

// The bytes of one block: what the line carries in about 10 ms at the profile's speed and frame,
// no fewer than 8 and no more than 4096. It is the most a control can receive after its XOFF.
std::size_t serialBlockBytes(const SerialSettings& settings);

// The bytes that go over the line for a program: leader, DC2, the program, DC4, leader.
std::string serialFrame(const SerialSettings& settings, std::string_view program);

// The time the line takes to carry bytes at the profile's speed and character frame.
std::chrono::microseconds serialLineTime(const SerialSettings& settings, std::size_t bytes);

// Whether a block waits for the line as well as for the driver's drain.
enum class SerialPacing {
    // The next block starts no sooner than the line could have carried this one: where the
    // driver's drain returns at once (a pseudo-terminal, a port served over the network) the
    // sender would otherwise run ahead of the line, and every byte queued on the way would still
    // reach the control after its XOFF. On a real port the drain itself takes that long.
    LineSpeed,
    // The driver's drain alone: as fast as the device takes bytes.
    DriverDrain,
};

class SerialChannel : public MachineChannel {
public:
    explicit SerialChannel(const SerialSettings& settings, SerialCalls& calls = systemSerialCalls(),
                           SerialPacing pacing = SerialPacing::LineSpeed);
    ~SerialChannel() override;

    // "serial:DEVICE" for every name: the line carries no names, the control files the program
    // under the O-number inside it.
    std::string destinationOf(std::string_view name) const override;
    std::string destination() const override;

    ChannelStatus open() override;
    // RS-232 cannot ask a control what it holds: ChannelErrorKind::Unsupported.
    ChannelStatus listNames(std::vector<std::string>& names) override;
    // Sends the framed program; progress counts the program's own bytes (not the leader or DC
    // codes) and is asked after each block and while the control holds the line.
    ChannelStatus put(const std::string& name, std::string_view bytes,
                      const ChannelProgress& progress) override;
    // A control sends a program only when its operator punches it out: Unsupported.
    ChannelStatus get(const std::string& name, std::string& bytes,
                      const ChannelProgress& progress) override;
    void close() override;

    // The port, for the receive of punched programs over the same connection.
    SerialPort& port() { return port_; }
    const SerialSettings& settings() const { return settings_; }

private:
    // Waits until the control takes bytes: XON after XOFF, or CTS up. Reads what has arrived
    // first, without waiting, so an XOFF already in is seen before the next block.
    ChannelStatus waitUntilClear(std::uint64_t done, std::uint64_t total,
                                 const ChannelProgress& progress);
    ChannelStatus writeBlock(std::string_view block, std::uint64_t done, std::uint64_t total,
                             const ChannelProgress& progress);
    void takeFlowBytes(std::string_view incoming);

    SerialSettings settings_;
    SerialPort port_;
    SerialPacing pacing_;
    bool held_ = false; // the last flow byte from the control was XOFF
};

} // namespace vorpel
