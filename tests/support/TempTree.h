#pragma once
// A temporary folder for one test, removed with everything in it when the test ends.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel::test {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Writes bytes to root/relative, creating the folders on the way; returns the full path.
    std::filesystem::path write(const std::string& relative, std::string_view bytes) const;
    std::filesystem::path mkdir(const std::string& relative) const;
    std::string read(const std::string& relative) const;

private:
    std::filesystem::path root_;
};

// The names in a folder, sorted (a test checks that no temporary file was left behind).
std::vector<std::string> namesIn(const std::filesystem::path& folder);
// The permission bits of a file.
unsigned modeOf(const std::filesystem::path& path);

} // namespace vorpel::test
