#include "platform/InstanceGuard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vorpel {
namespace {

std::string lockPathFor(const std::string& executableFileName, const std::string& lockFolder)
{
    if (!lockFolder.empty())
        return lockFolder + "/" + executableFileName + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0')
        return std::string(runtime) + "/" + executableFileName + ".lock";
    // The temporary folder is shared by every user: the user id keeps one user's program from
    // blocking another's.
    const char* temp = std::getenv("TMPDIR");
    const std::string folder = temp != nullptr && *temp != '\0' ? temp : "/tmp";
    return folder + "/" + executableFileName + "-" + std::to_string(::getuid()) + ".lock";
}

} // namespace

std::unique_ptr<InstanceGuard> InstanceGuard::acquire(const std::string& executableFileName,
                                                      const std::string& lockFolder)
{
    std::string path = lockPathFor(executableFileName, lockFolder);
    // O_NOFOLLOW: in a shared temporary folder a planted link must not choose our lock file.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::unique_ptr<InstanceGuard>(new InstanceGuard(-1, {}));

    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return nullptr;
        return std::unique_ptr<InstanceGuard>(new InstanceGuard(-1, {}));
    }
    return std::unique_ptr<InstanceGuard>(new InstanceGuard(fd, std::move(path)));
}

InstanceGuard::~InstanceGuard()
{
    // The lock file stays: removing it would let a third start lock a new file while a second
    // still waits on the old one.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace vorpel
