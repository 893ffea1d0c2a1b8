/*
 * Applies the join's rules to text the caller passes in and keeps no state; the fallback reading
 * runs through FallbackLines, so its line rules exist once.
 */
#include "core/JoinRules.h"

#include "core/Cp932Text.h"
#include "core/JoinText.h"
#include "core/PathText.h"
#include "core/PlainText.h"

#include <algorithm>

namespace vorpel {

bool IsAllowedChar(char c, std::string_view forbidden)
{
    return forbidden.find(c) == std::string_view::npos;
}

std::string completeJoinName(std::string_view name)
{
    std::string completed(name);
    // "A.B\PART" becomes "A.B\PART.NC", since a dot in the folder does not count.
    if (!hasExtension(name))
        completed += ".NC"; // the default pattern "*.NC" less its "*"
    return completed;
}

bool joinNameClashesByText(std::string_view name, const std::vector<std::string>& joinList)
{
    const std::string upperName = cp932::upperCase(name);
    return std::any_of(joinList.begin(), joinList.end(), [&](const std::string& path) {
        return cp932::upperCase(path) == upperName;
    });
}

std::vector<std::string> fallbackTextLines(std::string_view fileBytes)
{
    std::vector<std::string> lines;
    // The view points into the reader's buffer, cleared after each call, so the line is copied.
    FallbackLines reader([&lines](std::string_view line) { lines.emplace_back(line); });
    reader.feed(fileBytes);
    // Hands over a last line without an LF, which would otherwise be lost.
    reader.finish();
    return lines;
}

void endLastLine(std::string& fileText)
{
    // The empty test must come first: back() needs at least one character.
    if (!fileText.empty() && fileText.back() != '\n')
        fileText += "\r\n";
}

} // namespace vorpel
