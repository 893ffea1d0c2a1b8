#pragma once
// A plain text box that shows each character without a glyph (a raw byte of a code page 932
// text, Windows' 0x80, 0xA0 and 0xFD-0xFF, control characters) as its byte's mark. The text
// itself is not touched: the marks are drawn over the places the layout gives the characters,
// so editing, selecting and saving work on the characters as they are.
#include <QPlainTextEdit>

class QSyntaxHighlighter;

namespace vorpel {

class ByteMarkTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ByteMarkTextEdit(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where the font leaves a glyphless character too narrow a place for a readable mark (a
    // proportional font), such characters are laid out wider; in the fixed-pitch fonts of the
    // lists they already take a full cell and the text is laid out as it is.
    void updateMarkSpacing();

    QSyntaxHighlighter* markSpacing_ = nullptr;
};

} // namespace vorpel
