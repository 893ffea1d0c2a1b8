#include "core/TextBuffer.h"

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
    std::string out;
    out.reserve(text_.size() + text_.size() / 16);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == '\r') {
            out.append("\r\n");
            if (i + 1 < text_.size() && text_[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\r\n");
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace vorpel
