#pragma once
// The main window's hidden text buffer (RichEdit1): one file's text at a time, written out as
// plain text with CR LF line ends. Code page 932 bytes throughout.
#include <string>
#include <string_view>

namespace vorpel {

class TextBuffer {
public:
    // The whole text; callers cut it at the first NUL byte before.
    void setText(std::string_view bytes);
    void takeText(std::string&& bytes) { text_ = std::move(bytes); } // setText without a copy
    // Empties the buffer and hands over its storage, to be filled and taken back.
    std::string releaseText()
    {
        std::string text = std::move(text_);
        text_.clear();
        return text;
    }
    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }
    // A new line at the end (the buffer's text so far ends with a line end, or is empty).
    void appendLine(std::string_view line);
    void clear() { text_.clear(); }
    // The text as a file gets it: every line end (CR LF, lone LF, lone CR) written as CR LF,
    // nothing added at the end.
    std::string plainText() const;
    // Empties the buffer and hands over its text as plainText() gives it: without a copy when
    // every line end is already CR LF, the usual case for NC files.
    std::string takePlainText();

private:
    std::string text_;
};

} // namespace vorpel
