#pragma once
// SHA-256 of bytes and of open files, through libcrypto's EVP interface: the history records
// what was written with a digest any other tool (sha256sum, openssl dgst) can check.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class SystemCalls;

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest as 64 lower-case hexadecimal digits; the object starts over afterwards.
    std::string finishHex();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

std::string sha256Hex(std::string_view bytes);

// The digest of what fd holds from its start, read with pread (the descriptor's own offset is
// left alone, so another thread may copy from it meanwhile). 0 and hex set, or the errno of the
// failed read.
int sha256OfFile(SystemCalls& sys, int fd, std::string& hex);
// The same, read through buffer (made a block long when empty): a caller that hashes many files
// keeps one, so that no file pays for fresh pages to read into.
int sha256OfFile(SystemCalls& sys, int fd, std::string& hex, std::vector<char>& buffer);

} // namespace vorpel
