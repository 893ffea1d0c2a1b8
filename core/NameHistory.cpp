#include "core/NameHistory.h"

#include <algorithm>

namespace vorpel {

std::vector<std::string> parseNameList(std::string_view fileBytes)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < fileBytes.size()) {
        const std::size_t end = fileBytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            names.emplace_back(fileBytes.substr(pos));
            break;
        }
        names.emplace_back(fileBytes.substr(pos, end - pos));
        pos = end + 1;
        if (fileBytes[end] == '\r' && pos < fileBytes.size() && fileBytes[pos] == '\n')
            ++pos;
    }
    return names;
}

std::string serializeNameList(const std::vector<std::string>& names)
{
    std::string bytes;
    for (const std::string& name : names) {
        bytes += name;
        bytes += "\r\n";
    }
    return bytes;
}

void pushJoinName(std::vector<std::string>& history, const std::string& typed)
{
    history.insert(history.begin(), typed);
    const auto former = std::find(history.begin() + 1, history.end(), typed);
    if (former != history.end())
        history.erase(former);
    if (history.size() > kNameHistoryLimit)
        history.resize(kNameHistoryLimit);
}

} // namespace vorpel
