#include "core/TextBuffer.h"

#include "core/LineEnds.h"

namespace vorpel {

void TextBuffer::setText(std::string_view bytes)
{
    text_.assign(bytes);
}

void TextBuffer::appendLine(std::string_view line)
{
    if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r')
        text_.append("\r\n");
    text_.append(line);
    text_.append("\r\n");
}

std::string TextBuffer::plainText() const
{
    // Whole runs between line ends are copied at once: joined files are megabytes long.
    std::string out;
    out.reserve(text_.size() + text_.size() / 16);
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const char* run = begin;
    for (const char* p = begin; p != end; ++p) {
        if (*p != '\r' && *p != '\n')
            continue;
        out.append(run, p);
        out.append("\r\n");
        if (*p == '\r' && p + 1 != end && p[1] == '\n')
            ++p;
        run = p + 1;
    }
    out.append(run, end);
    return out;
}

std::string TextBuffer::takePlainText()
{
    if (lineEndsAreAllCrLf(text_))
        return releaseText();
    std::string converted = plainText();
    text_.clear();
    return converted;
}

} // namespace vorpel
