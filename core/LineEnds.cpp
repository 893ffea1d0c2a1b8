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

#if defined(__GNUC__)

// Sixteen bytes at a time with the compiler's portable vectors (SSE2, NEON): the text and the
// text one byte on are compared lane by lane, and any mismatch is remembered in one register.
using Lanes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kLanes = sizeof(Lanes);

Lanes load(const unsigned char* at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, kLanes);
    return lanes;
}

Lanes filled(unsigned char byte)
{
    Lanes lanes;
    std::memset(&lanes, byte, kLanes);
    return lanes;
}

bool anySet(Lanes lanes)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

bool allPaired(const unsigned char* bytes, std::size_t size)
{
    const Lanes cr = filled('\r');
    const Lanes lf = filled('\n');
    constexpr std::size_t kStep = 4 * kLanes;
    std::size_t i = 0;
    // Each step reads bytes i to i + kStep inclusive, all before the last byte's pair ends.
    for (; i + kStep < size; i += kStep) {
        Lanes mismatch{};
        for (std::size_t k = 0; k < kStep; k += kLanes) {
            const Lanes here = load(bytes + i + k);
            const Lanes next = load(bytes + i + k + 1);
            mismatch |= reinterpret_cast<Lanes>((here == cr) ^ (next == lf));
        }
        if (anySet(mismatch))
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
