#include "core/LineEnds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vorpel {

namespace {

// Byte i pairs up with byte i + 1: a CR at i exactly when an LF at i + 1.
bool pairedFrom(const unsigned char* bytes, std::size_t from, std::size_t size)
{
    for (std::size_t i = from; i + 1 < size; ++i)
        if ((bytes[i] == '\r') != (bytes[i + 1] == '\n'))
            return false;
    return true;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define VORPEL_WIDEST_LANES __attribute__((target_clones("avx2", "default")))
#else
#define VORPEL_WIDEST_LANES
#endif

#if defined(__GNUC__)

// Thirty-two bytes at a time with the compiler's portable vectors (AVX2 where the processor has
// it, else two SSE2 or NEON registers): the text and the text one byte on are compared lane by
// lane, and any mismatch is remembered in one register. Everything stays inside this function,
// so that no vector crosses a call between code built for different processors.
VORPEL_WIDEST_LANES
bool allPaired(const unsigned char* bytes, std::size_t size)
{
    using Lanes = unsigned char __attribute__((vector_size(32)));
    constexpr std::size_t kLanes = sizeof(Lanes);
    constexpr std::size_t kStep = 4 * kLanes;
    Lanes cr;
    Lanes lf;
    std::memset(&cr, '\r', kLanes);
    std::memset(&lf, '\n', kLanes);
    std::size_t i = 0;
    // Each step reads bytes i to i + kStep inclusive, all before the last byte's pair ends.
    for (; i + kStep < size; i += kStep) {
        Lanes mismatch{};
        for (std::size_t k = 0; k < kStep; k += kLanes) {
            Lanes here;
            Lanes next;
            std::memcpy(&here, bytes + i + k, kLanes);
            std::memcpy(&next, bytes + i + k + 1, kLanes);
            mismatch |= reinterpret_cast<Lanes>((here == cr) ^ (next == lf));
        }
        std::uint64_t words[kLanes / sizeof(std::uint64_t)];
        std::memcpy(words, &mismatch, sizeof words);
        std::uint64_t any = 0;
        for (std::uint64_t word : words)
            any |= word;
        if (any != 0)
            return false;
    }
    return pairedFrom(bytes, i, size);
}

#else

bool allPaired(const unsigned char* bytes, std::size_t size)
{
    return pairedFrom(bytes, 0, size);
}

#endif

} // namespace

bool lineEndsAreAllCrLf(std::string_view text)
{
    if (text.empty())
        return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    if (bytes[0] == '\n' || bytes[text.size() - 1] == '\r')
        return false;
    return allPaired(bytes, text.size());
}

} // namespace vorpel
