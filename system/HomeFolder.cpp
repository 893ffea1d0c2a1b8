/*
 * Turns the value of HOME into a tidy host path by text work alone: the environment is read first,
 * the fallback and the decoding come next, and the cleaning splits the path at slashes and joins
 * the names that remain.
 */
#include "system/HomeFolder.h"

#include "core/Utf8Text.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vorpel {

std::string homeFolderFrom(const char* homeVariable)
{
    const std::string_view home =
        homeVariable != nullptr && *homeVariable != '\0' ? homeVariable : "/";
    return cleanHostPath(decodedUtf8(home));
}

std::string homeFolder()
{
    return homeFolderFrom(std::getenv("HOME"));
}

std::string cleanHostPath(std::string_view path)
{
    if (path.empty())
        return std::string();
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> names;
    std::size_t start = 0;
    // The last name ends at size(), which puts start at size() + 1 and ends the loop; "a/" gives
    // one more, empty name, skipped below.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        // A kept ".." is not taken away by the next one: "a/../../../b" gives "../../b".
        if (name == ".." && !names.empty() && names.back() != "..")
            names.pop_back();
        else
            names.push_back(name);
    }
    std::string cleaned = absolute ? "/" : "";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            cleaned += '/';
        cleaned += names[i];
    }
    return cleaned.empty() ? "." : cleaned;
}

} // namespace vorpel
