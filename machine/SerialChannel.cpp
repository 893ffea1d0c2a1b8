#include "machine/SerialChannel.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace vorpel {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait lasts before the channel asks whether the user pressed stop: short enough
// that the stop button stops at once as the user sees it.
constexpr int waitSliceMilliseconds = 50;

std::string doneText(std::uint64_t done, std::uint64_t total)
{
    return "（" + std::to_string(done) + " / " + std::to_string(total) + " バイト送信済み）";
}

ChannelError stoppedError(std::uint64_t done, std::uint64_t total)
{
    return ChannelError{ChannelErrorKind::Stopped,
                        "送信を中止しました" + doneText(done, total) + "。"};
}

int sliceUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, waitSliceMilliseconds));
}

// A start bit, the data bits, the parity bit if any, the stop bits.
long long bitsPerCharacter(const SerialSettings& settings)
{
    return std::max(1 + settings.dataBits + (settings.parity == SerialParity::None ? 0 : 1)
                        + settings.stopBits,
                    1);
}

} // namespace

std::size_t serialBlockBytes(const SerialSettings& settings)
{
    const long long perTenMilliseconds =
        static_cast<long long>(std::max(settings.baud, 0)) / bitsPerCharacter(settings) / 100;
    return static_cast<std::size_t>(std::clamp<long long>(perTenMilliseconds, 8, 4096));
}

std::string serialFrame(const SerialSettings& settings, std::string_view program)
{
    const std::size_t leader = static_cast<std::size_t>(std::max(settings.leader, 0));
    std::string frame;
    frame.reserve(program.size() + 2 * leader + 2);
    frame.append(leader, '\0');
    if (settings.dcCodes)
        frame += serialDc2;
    frame.append(program);
    if (settings.dcCodes)
        frame += serialDc4;
    frame.append(leader, '\0');
    return frame;
}

std::chrono::microseconds serialLineTime(const SerialSettings& settings, std::size_t bytes)
{
    const long long baud = std::max(settings.baud, 1);
    return std::chrono::microseconds(static_cast<long long>(bytes) * bitsPerCharacter(settings)
                                     * 1000000 / baud);
}

SerialChannel::SerialChannel(const SerialSettings& settings, SerialCalls& calls,
                             SerialPacing pacing)
    : settings_(settings), port_(calls), pacing_(pacing)
{}

SerialChannel::~SerialChannel()
{
    close();
}

std::string SerialChannel::destinationOf(std::string_view name) const
{
    (void)name;
    return destination();
}

std::string SerialChannel::destination() const
{
    return "serial:" + settings_.device;
}

ChannelStatus SerialChannel::open()
{
    held_ = false;
    return port_.open(settings_);
}

ChannelStatus SerialChannel::listNames(std::vector<std::string>& names)
{
    names.clear();
    return ChannelError{ChannelErrorKind::Unsupported,
                        "RS-232 では機械が持つプログラムの一覧を読めません。"};
}

ChannelStatus SerialChannel::get(const std::string& name, std::string& bytes,
                                 const ChannelProgress& progress)
{
    (void)name;
    (void)progress;
    bytes.clear();
    return ChannelError{ChannelErrorKind::Unsupported,
                        "RS-232 では機械からプログラムを取り出せません。"
                        "機械でパンチ出力し、受信で受け取ってください。"};
}

void SerialChannel::close()
{
    port_.close();
}

void SerialChannel::takeFlowBytes(std::string_view incoming)
{
    // Only the last flow byte counts: "XOFF XON" that arrived together means the control has
    // room again. Anything else the control sends while we send is not ours to act on.
    for (const char c : incoming) {
        if (c == serialXoff)
            held_ = true;
        else if (c == serialXon)
            held_ = false;
    }
}

ChannelStatus SerialChannel::waitUntilClear(std::uint64_t done, std::uint64_t total,
                                            const ChannelProgress& progress)
{
    if (settings_.flow == SerialFlow::None)
        return std::nullopt;
    std::optional<Clock::time_point> deadline;
    for (;;) {
        bool clear = false;
        if (settings_.flow == SerialFlow::XonXoff) {
            std::string incoming;
            if (ChannelStatus status = port_.readAvailable(incoming))
                return status;
            takeFlowBytes(incoming);
            clear = !held_;
        } else {
            if (ChannelStatus status = port_.clearToSend(clear))
                return status;
        }
        if (clear)
            return std::nullopt;

        if (!deadline)
            deadline = Clock::now() + std::chrono::seconds(settings_.timeoutSeconds);
        if (Clock::now() >= *deadline) {
            const std::string seconds = std::to_string(settings_.timeoutSeconds);
            const std::string what = settings_.flow == SerialFlow::XonXoff
                ? "機械が XOFF のまま " + seconds + " 秒たっても XON が来ません"
                : "機械の CTS が " + seconds + " 秒たってもオンになりません";
            return ChannelError{ChannelErrorKind::Timeout,
                                settings_.device + ": " + what + "。送信をやめました"
                                    + doneText(done, total) + "。"};
        }
        if (progress && !progress(done)) {
            return stoppedError(done, total);
        }
        if (settings_.flow == SerialFlow::XonXoff) {
            bool arrived = false;
            if (ChannelStatus status = port_.waitForInput(sliceUntil(*deadline), arrived))
                return status;
        } else {
            // CTS changes make no event to wait on: look again shortly.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min(10, std::max(sliceUntil(*deadline), 1))));
        }
    }
}

ChannelStatus SerialChannel::writeBlock(std::string_view block, std::uint64_t done,
                                        std::uint64_t total, const ChannelProgress& progress)
{
    const Clock::time_point started = Clock::now();
    const std::size_t size = block.size();
    std::optional<Clock::time_point> deadline;
    while (!block.empty()) {
        std::size_t written = 0;
        if (ChannelStatus status = port_.writeSome(block, written))
            return status;
        block.remove_prefix(written);
        if (block.empty())
            break;
        if (written > 0) {
            deadline.reset();
            continue;
        }
        // The driver's buffer is full: the line is stuck below us (an adapter's own flow
        // control, a cable pulled). The same time-out as for XOFF, and stop still works.
        if (!deadline)
            deadline = Clock::now() + std::chrono::seconds(settings_.timeoutSeconds);
        if (Clock::now() >= *deadline)
            return ChannelError{ChannelErrorKind::Timeout,
                                settings_.device + ": " + std::to_string(settings_.timeoutSeconds)
                                    + " 秒たっても送信できません。送信をやめました"
                                    + doneText(done, total) + "。"};
        if (progress && !progress(done)) {
            return stoppedError(done, total);
        }
        bool room = false;
        if (ChannelStatus status = port_.waitForRoom(sliceUntil(*deadline), room))
            return status;
    }
    // Wait until the block has left the port: then at most this one block was on its way when
    // the control's next XOFF arrives.
    if (ChannelStatus status = port_.drain())
        return status;
    if (pacing_ == SerialPacing::LineSpeed)
        std::this_thread::sleep_until(started + serialLineTime(settings_, size));
    return std::nullopt;
}

ChannelStatus SerialChannel::put(const std::string& name, std::string_view bytes,
                                 const ChannelProgress& progress)
{
    (void)name;
    if (!port_.isOpen())
        return ChannelError{ChannelErrorKind::Local, settings_.device + ": 開かれていません。"};

    const std::string frame = serialFrame(settings_, bytes);
    const std::size_t before =
        static_cast<std::size_t>(std::max(settings_.leader, 0)) + (settings_.dcCodes ? 1 : 0);
    const std::size_t block = serialBlockBytes(settings_);
    const std::uint64_t total = bytes.size();
    auto programDone = [&](std::size_t offset) -> std::uint64_t {
        return offset <= before ? 0 : std::min<std::uint64_t>(offset - before, total);
    };

    std::size_t offset = 0;
    while (offset < frame.size()) {
        if (ChannelStatus status = waitUntilClear(programDone(offset), total, progress))
            return status;
        const std::size_t size = std::min(block, frame.size() - offset);
        if (ChannelStatus status = writeBlock(std::string_view(frame).substr(offset, size),
                                              programDone(offset), total, progress))
            return status;
        offset += size;
        // A stop asked for once the last byte is out comes too late to stop anything: the
        // control has the whole program, and the caller must hear that it does.
        if (progress && !progress(programDone(offset)) && offset < frame.size())
            return stoppedError(programDone(offset), total);
    }
    return std::nullopt;
}

} // namespace vorpel
