#include "core/LinkText.h"

#include "core/Cp932Text.h"
#include "core/PlainText.h"

namespace vorpel {

std::vector<std::string> splitLines(std::string_view fileBytes)
{
    return linesOf(beforeNul(fileBytes));
}

std::string ExpandTabs(std::string_view text, int tabWidth)
{
    std::string expanded;
    expanded.reserve(text.size());
    const auto width = tabWidth > 0 ? static_cast<std::size_t>(tabWidth) : 0;
    for (const char c : text) {
        if (c != '\t') {
            expanded.push_back(c);
            continue;
        }
        // The already expanded text before the TAB sets its column, exactly as if each TAB were
        // replaced in place from the left.
        if (width > 0)
            expanded.append(width - expanded.size() % width, ' ');
    }
    return expanded;
}

std::string shownLine(std::string_view rawLine)
{
    if (rawLine.find('\t') == std::string_view::npos)
        return std::string(rawLine);
    return ExpandTabs(rawLine, 8);
}

std::string_view labelText(std::string_view shownLine)
{
    if (!cp932::contains(shownLine, "FILE="))
        return {};
    std::size_t end = cp932::find(shownLine, "/*");
    if (end == cp932::npos)
        end = cp932::find(shownLine, ";");
    return shownLine.substr(0, end);
}

} // namespace vorpel
