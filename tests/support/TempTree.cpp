/*
 * Makes a uniquely named folder, reads and writes files by paths relative to it, and deletes it on
 * destruction. Setup failures throw, whereas the destructor passes an error_code to each file
 * system call so that cleanup does not throw. The two free functions inspect paths anywhere.
 */
#include "tests/support/TempTree.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

namespace vorpel::test {

TempTree::TempTree()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vorpel-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's own buffer, and root_ is
    // taken only afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    root_ = pattern;
}

TempTree::~TempTree()
{
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable so removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // is_directory follows links, so without the symlink test a linked folder outside the tree
        // would have its mode changed. The mode is widened before the iterator steps on, which is
        // when it enters the folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    // The iterator yields only what lies below root_, never root_ itself.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempTree::write(const std::string& relative, std::string_view bytes) const
{
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::filesystem::path TempTree::mkdir(const std::string& relative) const
{
    const auto path = root_ / relative;
    std::filesystem::create_directories(path);
    return path;
}

std::string TempTree::read(const std::string& relative) const
{
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

unsigned modeOf(const std::filesystem::path& path)
{
    // Zeroed first, so a path that stat cannot reach gives 0.
    struct stat status {};
    ::stat(path.c_str(), &status);
    // Drops the file type bits: a plain file's 0100600 becomes 0600.
    return status.st_mode & 07777;
}

} // namespace vorpel::test
