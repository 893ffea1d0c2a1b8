#include "core/JoinRules.h"

#include "core/Cp932Text.h"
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

namespace {

// A text-mode read turns each CR LF into one LF; a lone CR stays as it is.
std::string withTextModeLineEnds(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    return text;
}

} // namespace

std::vector<std::string> fallbackTextLines(std::string_view fileBytes)
{
    constexpr std::size_t pieceLimit = 499;
    const std::string text = withTextModeLineEnds(fileBytes);
    const std::string_view rest(text);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        // One piece: up to and including the next LF, at most pieceLimit bytes.
        const std::size_t lf = rest.find('\n', pos);
        const std::size_t lineEnd = lf == std::string_view::npos ? rest.size() : lf + 1;
        const std::size_t pieceEnd = std::min(lineEnd, pos + pieceLimit);
        std::string piece(beforeNul(rest.substr(pos, pieceEnd - pos)));
        pos = pieceEnd;
        if (!piece.empty() && piece.back() == '\n')
            piece.pop_back();
        if (!piece.empty())
            lines.push_back(std::move(piece));
    }
    return lines;
}

void endLastLine(std::string& fileText)
{
    if (!fileText.empty() && fileText.back() != '\n')
        fileText += "\r\n";
}

} // namespace vorpel
