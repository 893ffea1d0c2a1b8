#include "batch/DescriptorOutput.h"

#include <cerrno>
#include <unistd.h>

namespace vorpel {

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput()
{
    drain();
}

bool DescriptorOutput::drain()
{
    const char* data = pbase();
    const char* const end = pptr();
    while (error_ == 0 && data < end) {
        const ssize_t written = ::write(fd_, data, static_cast<std::size_t>(end - data));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            error_ = written < 0 ? errno : EIO;
        else
            data += written;
    }
    // Once a write has failed the rest is dropped: the stream reports the failure, and the
    // bytes after a gap would mislead a reader more than a report cut short.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c)
{
    if (!drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorOutput::sync()
{
    return drain() ? 0 : -1;
}

} // namespace vorpel
