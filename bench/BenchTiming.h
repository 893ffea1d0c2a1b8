#pragma once
// How the benchmarks time a piece of work and sum up their rounds.
#include <algorithm>
#include <chrono>
#include <functional>
#include <unistd.h>
#include <vector>

namespace vorpel::bench {

enum class SyncFirst {
    No,
    // Data written by an earlier round goes to the disk before the clock starts, so that a
    // round never pays for the one before it.
    Yes,
};

// The seconds work takes.
inline double secondsOf(const std::function<void()>& work, SyncFirst sync = SyncFirst::No)
{
    if (sync == SyncFirst::Yes)
        ::sync();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle value; for an even count, the mean of the two middle values.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace vorpel::bench
