#pragma once
// The copy engine's questions answered without a window, for the benchmarks that time the
// engine itself: every folder made, every file replaced, never stopped. An error is printed, so
// a benchmark that timed a failing copy says so.
#include "system/CopyEngine.h"

#include <cstdio>
#include <string>

namespace vorpel::bench {

class SilentCopyUi : public CopyUi {
public:
    bool confirmCreateFolder(const std::string&) override { return true; }
    ReplaceAnswer confirmReplace(const std::string&) override { return ReplaceAnswer::YesToAll; }
    void reportError(const std::string& path, const std::string& why) override
    {
        std::fprintf(stderr, "copy error: %s: %s\n", path.c_str(), why.c_str());
    }
    bool progress(std::size_t, std::size_t, std::uint64_t, std::uint64_t,
                  const std::string&) override
    {
        return true;
    }
};

} // namespace vorpel::bench
