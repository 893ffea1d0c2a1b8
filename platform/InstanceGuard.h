#pragma once
// Keeps a second copy of the program, started under the same executable file name, from
// running: an exclusive flock on a per-user lock file named after that file name. The kernel
// drops the lock when the process ends, even by a crash.
#include <memory>
#include <string>

namespace vorpel {

class InstanceGuard {
public:
    // Takes the lock "<executableFileName>.lock" in lockFolder; an empty lockFolder means
    // $XDG_RUNTIME_DIR, or else the temporary folder with the user id in the name.
    // nullptr when another process (or another open of the same file) holds it. When the lock
    // file cannot be made at all, a guard that holds nothing is returned: a broken guard must
    // not keep the user from working.
    static std::unique_ptr<InstanceGuard> acquire(const std::string& executableFileName,
                                                  const std::string& lockFolder = {});
    ~InstanceGuard(); // releases
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // The lock file, empty when none could be made.
    const std::string& lockPath() const { return lockPath_; }

private:
    InstanceGuard(int fd, std::string lockPath) : fd_(fd), lockPath_(std::move(lockPath)) {}
    int fd_;
    std::string lockPath_;
};

} // namespace vorpel
