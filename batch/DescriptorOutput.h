#pragma once
// Standard output as vorpel-batch writes it: a buffer in front of a file descriptor that keeps
// the system's reason when a write fails, so that a lost report is told with its cause.
#include <array>
#include <streambuf>

namespace vorpel {

class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // errno of the first write that failed, 0 while every write has succeeded.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes out what the buffer holds; false when a write failed.
    bool drain();

    int fd_;
    int error_ = 0;
    std::array<char, 65536> buffer_{};
};

} // namespace vorpel
