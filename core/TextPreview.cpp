#include "core/TextPreview.h"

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
    // CR and LF are single bytes that never occur as the trail byte of a double-byte
    // character (trail bytes start at 0x40), so a byte walk splits code page 932 text safely.
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);

    std::vector<std::string> lines;
    if (bytes.empty())
        return lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(bytes.substr(start, i - start));
        i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    lines.emplace_back(bytes.substr(start));
    return lines;
}

} // namespace vorpel
