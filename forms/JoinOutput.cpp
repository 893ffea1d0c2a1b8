/*
 * Owns the descriptor of one output file from creation to close, turning system errors into
 * FileError exceptions that name the program path.
 */
#include "forms/JoinOutput.h"

#include "core/FileError.h"
#include "platform/SystemCalls.h"

#include <cerrno>

namespace vorpel {

JoinOutput::JoinOutput(SystemCalls& sys, const std::string& hostPath, std::string programPath)
    : sys_(sys), programPath_(std::move(programPath))
{
    const int error = sys_.openFile(hostPath, OpenWrite | OpenCreate | OpenTruncate, 0666, fd_);
    if (error != 0) {
        fd_ = -1;
        throw FileError::cannotWrite(programPath_, error);
    }
}

JoinOutput::~JoinOutput()
{
    // Reached with an open descriptor when close() was not called; the close result is dropped
    // here.
    if (fd_ >= 0)
        sys_.closeFile(fd_);
}

void JoinOutput::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        std::size_t written = 0;
        const int error = sys_.writeFile(fd_, bytes.data(), bytes.size(), written);
        if (error != 0)
            throw FileError::cannotWrite(programPath_, error);
        // Zero bytes without an error would repeat this loop forever.
        if (written == 0)
            throw FileError::cannotWrite(programPath_, EIO);
        // If 6 of 10 bytes were taken, the next pass offers the remaining 4.
        bytes.remove_prefix(written);
    }
}

void JoinOutput::close()
{
    const int fd = fd_;
    // Cleared first, so the destructor does not close the descriptor again after a throw.
    fd_ = -1;
    if (const int error = sys_.closeFile(fd); error != 0)
        throw FileError::cannotWrite(programPath_, error);
}

} // namespace vorpel
