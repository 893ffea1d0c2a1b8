/*
 * Converts the join names between file bytes and a list, and moves a newly typed name to the
 * front.
 */
#include "core/NameHistory.h"

#include "core/PlainText.h"

#include <algorithm>

namespace vorpel {

std::vector<std::string> parseNameList(std::string_view fileBytes)
{
    return linesOf(fileBytes);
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
    // The search starts behind the new entry, which would otherwise find itself.
    const auto former = std::find(history.begin() + 1, history.end(), typed);
    if (former != history.end())
        history.erase(former);
    // Without this test resize would pad a short history with empty names.
    if (history.size() > kNameHistoryLimit)
        history.resize(kNameHistoryLimit);
}

} // namespace vorpel
