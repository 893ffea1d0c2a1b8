#pragma once
// Long lines held as several rows of a text document.
//
// A text box lays out a whole block (one line) with its shaping engine whenever the block is
// shown: a line of ten million characters takes tens of seconds, and nothing in our code can
// make that fast. So a line longer than kLongLineLength characters is put into the document as
// rows of kRowLength characters, one block each; the text box then lays out only the rows in
// view. The separator between two rows of one line is marked in its character format (a row
// break). Formats travel with the separator itself: typing Enter beside a row break inserts a
// separator of its own, deleting a row break joins the two rows, and undo and redo put the mark
// back with the character. Taken out of the document, the rows of each line are joined again,
// so the text of the file is what it was, byte for byte.
#include <QString>
#include <QtGlobal>
#include <vector>

class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace vorpel {

// Lines up to this length stay whole: far longer than any line of an NC list.
inline constexpr qsizetype kLongLineLength = 16384;
// A row of a long line: short enough to lay out at typing speed, long enough to keep the row
// count of a huge line modest.
inline constexpr qsizetype kRowLength = 4096;

// A text with its long lines cut into rows (LF between rows as between lines).
struct TextInRows {
    QString text;
    // Block numbers (0-based) of the rows that continue the line of the row before them,
    // ascending. Empty when no line of the text is long: text is then the text as given.
    std::vector<int> continuationRows;
};

// Cuts every line longer than kLongLineLength into rows of kRowLength characters, never
// between the two halves of a surrogate pair.
TextInRows cutLongLines(const QString& text);

// Marks the given blocks of document as continuations of the line before them. Neither the
// undo history nor the modified flag records it: this is how the text is shown, not an edit.
void markContinuationRows(QTextDocument& document, const std::vector<int>& continuationRows);

// True when block continues the line of the block before it (the separator before it is a
// row break).
bool isContinuationRow(const QTextBlock& block);

// True when a character format is that of a row break.
bool isRowBreakFormat(const QTextCharFormat& format);

// A character format without the row break's mark (what typed text gets).
QTextCharFormat withoutRowBreak(QTextCharFormat format);

// Cuts every block that touches the positions from to to (inclusive) and is longer than
// kLongLineLength into rows of kRowLength, as cutLongLines cuts a line: what a paste or typing
// made too long is then laid out as fast as a loaded line. The cut is recorded like any edit:
// call it inside the edit block of the change that made the block long, so that undo takes
// both back at once. True when a block was cut.
bool cutLongBlocks(QTextDocument& document, int from, int to);

// Backspace with the caret (no selection) at the start of a row that goes on a line: deletes
// the character of the line before the caret, passing over rows the user emptied (they go
// too), so that every press deletes one character, as in a line that was never cut. The
// caret ends where the character was. False when the caret is not at such a place.
bool deleteBeforeRowBreak(QTextCursor& caret);
// Delete with the caret (no selection) at the end of a row whose line goes on in the next
// row: deletes the character of the line after the caret in the same way.
bool deleteAfterRowBreak(QTextCursor& caret);

// The position of the end of the last row of the line that row is part of, and of the start
// of its first row: where End and Home go when they are pressed at a row's end or start.
int lineEndPosition(const QTextBlock& row);
int lineStartPosition(const QTextBlock& row);

// The document's text with LF between its blocks and every other character as it is:
// QTextDocument::toPlainText would give a no-break space as a blank and a line separator as a
// line break, and the file would get them so, unasked.
QString plainTextOf(const QTextDocument& document);

// The document's plain text (as plainTextOf gives it) with the rows of each line joined again.
QString textInLines(const QTextDocument& document);

// The selected text (as the text box copies it) with the row breaks inside it left out; a
// null string when the selection holds no row break, so that the text box's own copy is used.
QString selectedTextInLines(const QTextCursor& selection);

} // namespace vorpel
