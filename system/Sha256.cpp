/*
 * Computes SHA-256 digests as hexadecimal text, from memory or from an open file. One libcrypto
 * context lives as long as its Sha256 object: update feeds it and finishHex closes the digest and
 * starts the next. Both file overloads end in the same loop, which passes blocks to such an
 * object.
 */
#include "system/Sha256.h"

#include "system/SystemCalls.h"

#include <new>
#include <openssl/evp.h>
#include <vector>

namespace vorpel {
namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;

std::string hexOf(const unsigned char* digest, unsigned size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size);
    for (unsigned i = 0; i < size; ++i) {
        // High half first, and two digits even for small bytes: 0x0A gives "0a".
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0F];
    }
    return hex;
}

} // namespace

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
};

Sha256::Sha256() : context_(std::make_unique<Context>())
{
    context_->md = EVP_MD_CTX_new();
    if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(context_->md);
}

void Sha256::update(const void* data, std::size_t size)
{
    if (size != 0)
        EVP_DigestUpdate(context_->md, data, size);
}

std::string Sha256::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_DigestFinal_ex(context_->md, digest, &size);
    // A finalised context takes no more data until it is initialised again, so this lets the
    // object be reused.
    EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr);
    return hexOf(digest, size);
}

std::string sha256Hex(std::string_view bytes)
{
    Sha256 hash;
    hash.update(bytes);
    return hash.finishHex();
}

int sha256OfFile(SystemCalls& sys, int fd, std::string& hex)
{
    std::vector<char> buffer;
    return sha256OfFile(sys, fd, hex, buffer);
}

int sha256OfFile(SystemCalls& sys, int fd, std::string& hex, std::vector<char>& buffer)
{
    Sha256 hash;
    // A buffer that already has a size keeps it, and that size becomes the read block.
    if (buffer.empty())
        buffer.resize(kReadBlock);
    std::uint64_t offset = 0;
    for (;;) {
        std::size_t got = 0;
        if (const int rc = sys.readFileAt(fd, offset, buffer.data(), buffer.size(), got); rc != 0)
            return rc;
        if (got == 0)
            break;
        hash.update(buffer.data(), got);
        // Advances by what was read, not by the buffer's size, so a short read skips nothing.
        offset += got;
    }
    // Set only after the end of the file is reached; a failed read leaves hex as the caller had
    // it.
    hex = hash.finishHex();
    return 0;
}

} // namespace vorpel
