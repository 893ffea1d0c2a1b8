#include "core/TextPreview.h"

#include "core/PlainText.h"

#include <algorithm>

namespace vorpel {

bool IsTextFile(const char* buffer, int length)
{
    if (buffer == nullptr || length <= 0)
        return true;
    const std::size_t tested = std::min(static_cast<std::size_t>(length), kTextTestBytes);
    return std::string_view(buffer, tested).find('\0') == std::string_view::npos;
}

std::vector<std::string> previewLines(std::string_view bytes)
{
    const std::string_view text = beforeNul(bytes);
    std::vector<std::string> lines = linesOf(text);
    // A text box shows an empty last line after a final line end.
    if (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        lines.emplace_back();
    return lines;
}

} // namespace vorpel
