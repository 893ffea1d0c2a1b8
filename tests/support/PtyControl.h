#pragma once
// A fake machine control at the far end of a serial line: a pseudo-terminal pair made here (the
// test's sender opens device()), or the far end of a pair another program made (socat). A thread
// reads everything the sender sends, says XOFF after a chosen number of bytes and XON a chosen
// time later (or never), and counts the bytes that still arrive while it holds the line. The
// test punches programs back through punch(). No Qt: the machine layer's tests use it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace vorpel::test {

struct PtyControlScript {
    // XOFF once this many bytes have arrived; none: the control never says XOFF.
    std::optional<std::uint64_t> xoffAfter;
    // Then XOFF again each time this many more bytes have arrived since the last; 0: only once.
    std::uint64_t xoffEvery = 0;
    // XON this long after each XOFF; none: never.
    std::optional<std::chrono::milliseconds> xonAfter;
};

class PtyControl {
public:
    // A new pseudo-terminal pair, both ends raw; throws std::runtime_error when none can be made.
    PtyControl();
    // The far end of a line another program made (a socat pty), opened raw.
    explicit PtyControl(const std::string& farEnd);
    ~PtyControl();
    PtyControl(const PtyControl&) = delete;
    PtyControl& operator=(const PtyControl&) = delete;

    // The path the sender opens ("/dev/pts/N"); empty for a far end opened by path.
    const std::string& device() const { return device_; }
    // The control's own hold of the sender's end, which keeps the pair alive between the
    // sender's opens and lets a test read the end's attributes; -1 for a far end opened by path.
    int senderEnd() const { return senderEnd_; }

    // Starts listening; call once.
    void start(const PtyControlScript& script);
    // Ends the thread (also done by the destructor).
    void stop();

    // Sends bytes to the sender, all of them, from the calling thread.
    void punch(std::string_view bytes);

    std::string received() const;
    std::uint64_t receivedCount() const;
    // Waits until at least count bytes have arrived and been acted on; false if limit passed.
    bool waitForCount(std::uint64_t count, std::chrono::milliseconds limit) const;
    std::uint64_t xoffsSent() const;
    // The most bytes that arrived between an XOFF and its XON (or the end, if XON never came).
    std::uint64_t mostDuringXoff() const;

private:
    void run();
    void sendByte(char c);

    int controlEnd_ = -1;
    int senderEnd_ = -1;
    std::string device_;
    PtyControlScript script_;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::string received_;
    std::uint64_t xoffs_ = 0;
    std::uint64_t mostDuringXoff_ = 0;
};

} // namespace vorpel::test
