#pragma once
// A plain text box that shows each character without a glyph (a raw byte of a code page 932
// text, Windows' 0x80, 0xA0 and 0xFD-0xFF, control characters) as its byte's mark. The text
// itself is not touched: the marks are drawn over the places the layout gives the characters,
// so editing, selecting and saving work on the characters as they are.
//
// A text given through setPlainTextInRows may hold lines far too long to lay out at once; those
// are shown as rows (see LongLineRows.h), each row that goes on in the next one with a small
// arrow after its end. plainTextInLines and a copy give the lines whole again.
#include <QPlainTextEdit>

#include <functional>

class QPainter;
class QSyntaxHighlighter;
class QTextBlock;

namespace vorpel {

class ByteMarkTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ByteMarkTextEdit(QWidget* parent = nullptr);

    // Like setPlainText (no undo history; the modified flag as setPlainText leaves it), with
    // each line longer than kLongLineLength shown as rows.
    void setPlainTextInRows(const QString& text);
    // The text with the rows of each long line joined: the lines as the file has them, every
    // character as typed (a no-break space and a line separator included).
    QString plainTextInLines() const;

signals:
    // Typed, pasted or dropped text held a character that the document can only keep as a line
    // break (U+2029 paragraph separator, and U+FDD0 and U+FDD1, which it reads as frame marks):
    // none of the text was inserted. character is the first such character.
    void textRefused(const QString& character);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A copy (or a drag) of text across a row break holds the line whole.
    QMimeData* createMimeDataFromSelection() const override;
    // Text that holds a character the document would turn into a line break is refused (see
    // textRefused). Typed, composed, pasted and dropped text never takes a row break's mark (see
    // keepInsertedTextOffRowBreaks); Backspace and Delete beside a row break delete a character
    // of the line (see deleteBesideRowBreak); End and Home go on across rows (moveAcrossRows).
    // Pasted, dropped or typed text that makes a line long is cut into rows as a loaded line is.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Where the font leaves a glyphless character too narrow a place for a readable mark (a
    // proportional font), such characters are laid out wider; in the fixed-pitch fonts of the
    // lists they already take a full cell. A text with rows gets room after each row that goes
    // on for its mark. Otherwise the text is laid out as it is.
    void updateLayoutSpacing();
    void paintByteMarks(QPainter& painter, const QTextBlock& block, const QRectF& bounds);
    void paintRowGoesOn(QPainter& painter, const QTextBlock& block, const QRectF& bounds);
    // Text inserted at the caret takes the format of the character before it, and at the
    // start of an empty row that is the separator before the row: after a row break, a typed
    // Enter would become a row break itself and the line break would be lost on saving. So
    // the caret's format is cleared of the mark before anything is inserted.
    void keepInsertedTextOffRowBreaks(bool replacesSelection);
    // A row break is no character of the line: Backspace at the start of a row that goes on a
    // line deletes the last character of the row before, and Delete at the end of a row that
    // goes on deletes the first character of the next, as in a line that wraps. True when the
    // key was handled so.
    bool deleteBesideRowBreak(const QKeyEvent& event);
    // End at the end of a row whose line goes on moves on to the end of the line, and Home at
    // the start of a row that goes on a line to the start of the line (with Shift, selecting):
    // the first press stops at the row's end, the second reaches the line's. True when the key
    // was handled so.
    bool moveAcrossRows(const QKeyEvent& event);
    // Whether inserting that many characters at the caret can make its row a long line.
    bool mayMakeALongLine(qsizetype inserted) const;
    // Runs insert (typed or composed text put at the caret) and cuts the caret's row into rows
    // when it became a long line, as a loaded line is, in the same undo step.
    void insertCuttingLongLines(const std::function<void()>& insert);
    // From now on the text may hold rows: row marks drawn, lines joined on the way out.
    void startShowingRows();
    // True (and textRefused emitted) when text holds a character the document would turn into
    // a line break.
    bool refuses(const QString& text);

    QSyntaxHighlighter* layoutSpacing_ = nullptr;
    bool mayHoldRows_ = false; // a line was cut into rows since the last setPlainTextInRows
};

} // namespace vorpel
