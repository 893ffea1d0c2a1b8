/*
 * Holds one text as raw bytes and leaves its line ends alone until the text is taken out as plain
 * text.
 */
#include "core/TextBuffer.h"

#include "core/JoinText.h"
#include "core/LineEnds.h"

namespace vorpel {

void TextBuffer::setText(std::string_view bytes)
{
    text_.assign(bytes);
}

void TextBuffer::appendLine(std::string_view line)
{
    // Closes an unfinished last line first: "A" plus line "B" becomes "A\r\nB\r\n".
    if (!text_.empty() && text_.back() != '\n' && text_.back() != '\r')
        text_.append("\r\n");
    text_.append(line);
    text_.append("\r\n");
}

std::string TextBuffer::plainText() const
{
    std::string out;
    out.reserve(text_.size() + text_.size() / 16);
    CrLfText converter;
    converter.feed(text_, out);
    converter.finish(out);
    return out;
}

std::string TextBuffer::takePlainText()
{
    // Tested first, because releaseText() empties the buffer.
    if (lineEndsAreAllCrLf(text_))
        return releaseText();
    std::string converted = plainText();
    text_.clear();
    return converted;
}

} // namespace vorpel
