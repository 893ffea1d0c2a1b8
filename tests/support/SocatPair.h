/*
 * Runs socat as a child process with two linked pseudo-terminals whose links lie in the given
 * folder. The constructor spawns it and polls until both links resolve, and the destructor
 * terminates and reaps it. A failed start throws nothing, so a test has to ask ready() before it
 * opens either end.
 */
#pragma once
// socat's pair of pseudo-terminals, started for a test and ended with it: one end for the
// sender, the other for the fake control, the bytes relayed between them as a cable would.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpel::test {

inline constexpr const char* socatPath = "/usr/bin/socat";

class SocatPair {
public:
    explicit SocatPair(const std::filesystem::path& folder)
        : senderEnd_(folder / "sender"), controlEnd_(folder / "control")
    {
        const std::string log = (folder / "socat.log").string();
        const std::string first = "pty,raw,echo=0,link=" + senderEnd_.string();
        const std::string second = "pty,raw,echo=0,link=" + controlEnd_.string();
        // The array borrows the buffers of first and second, so both strings must outlive the
        // spawn call; the null entry ends the list.
        std::vector<char*> argv = {
            const_cast<char*>(socatPath),      const_cast<char*>("-d"),
            const_cast<char*>("-d"),           const_cast<char*>(first.c_str()),
            const_cast<char*>(second.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Sends socat's standard error, where its -d messages go, to the log instead of the test's
        // output.
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // posix_spawn returns an error number rather than -1, so 0 is the success value.
        started_ = posix_spawn(&pid_, socatPath, &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        // At most 1000 waits of 10 ms, about 10 seconds; then the constructor returns whether the
        // links are there or not.
        for (int i = 0; started_ && i < 1000 && !ready(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~SocatPair()
    {
        // pid_ starts at -1, and kill with -1 would signal every process the user may signal.
        if (!started_)
            return;
        ::kill(pid_, SIGTERM);
        // Waiting reaps the child, so no zombie stays behind.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    bool ready() const
    {
        // exists() follows links, so a link counts only once its terminal exists too.
        return std::filesystem::exists(senderEnd_) && std::filesystem::exists(controlEnd_);
    }
    std::string senderEnd() const { return senderEnd_.string(); }
    std::string controlEnd() const { return controlEnd_.string(); }

private:
    std::filesystem::path senderEnd_;
    std::filesystem::path controlEnd_;
    pid_t pid_ = -1;
    bool started_ = false;
};

} // namespace vorpel::test
