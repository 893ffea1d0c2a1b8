#pragma once
// Reads the system's font configuration on a thread of its own while Qt starts, so that the
// first window does not wait for it: parsing the configuration and the font caches is the
// largest single piece of a start, and nothing before the first text laid out needs it.
#include <thread>

namespace vorpel {

class FontConfigPreload {
public:
    FontConfigPreload();
    // Waits for the reading to end, if wait() has not.
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Waits for the reading to end. Called before the first window is made: the library takes
    // two readers at once, but each would then read the whole configuration for itself.
    void wait();

private:
    std::thread reader_;
};

} // namespace vorpel
