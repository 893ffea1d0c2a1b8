#pragma once
// The join's output file: created empty (replacing an existing file), then each file's text
// appended. Whatever has been appended stays when a later step fails.
#include <string>
#include <string_view>

namespace vorpel {

class SystemCalls;

class JoinOutput {
public:
    // Creates or truncates hostPath. Throws FileError::cannotWrite(programPath, errno).
    JoinOutput(SystemCalls& sys, const std::string& hostPath, std::string programPath);
    ~JoinOutput();
    JoinOutput(const JoinOutput&) = delete;
    JoinOutput& operator=(const JoinOutput&) = delete;

    // Throws FileError::cannotWrite on a failed or short write.
    void append(std::string_view bytes);
    // Throws FileError::cannotWrite when the system reports the close failed (data not stored).
    void close();

private:
    SystemCalls& sys_;
    std::string programPath_;
    int fd_ = -1;
};

} // namespace vorpel
