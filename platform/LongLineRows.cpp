#include "platform/LongLineRows.h"

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vorpel {

namespace {

// The mark of a row break in the separator's character format. A user property: it changes
// nothing in how the text is laid out or drawn.
constexpr int kRowBreakProperty = QTextFormat::UserProperty + 0x5242;

// Where to end a row that starts at start of a line ending at end: kRowLength characters on,
// or one less where that would part a surrogate pair.
qsizetype rowEnd(const QString& text, qsizetype start, qsizetype end)
{
    qsizetype cut = start + kRowLength;
    if (cut >= end)
        return end;
    if (text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return cut;
}

// Format indexes of the document that mark a row break: comparing a block's index is much
// cheaper than building its format, which matters for lists of a million lines.
std::vector<bool> rowBreakFormatIndexes(const QTextDocument& document)
{
    const QList<QTextFormat> formats = document.allFormats();
    std::vector<bool> marked(static_cast<std::size_t>(formats.size()), false);
    for (qsizetype i = 0; i < formats.size(); ++i)
        marked[static_cast<std::size_t>(i)] = formats.at(i).hasProperty(kRowBreakProperty);
    return marked;
}

bool isMarked(const std::vector<bool>& marked, const QTextBlock& block)
{
    const int index = block.charFormatIndex();
    return index >= 0 && static_cast<std::size_t>(index) < marked.size()
        && marked[static_cast<std::size_t>(index)];
}

// text without the characters at the given ascending offsets.
QString withoutCharactersAt(const QString& text, const std::vector<qsizetype>& offsets)
{
    QString out;
    out.reserve(text.size() - static_cast<qsizetype>(offsets.size()));
    qsizetype from = 0;
    for (const qsizetype at : offsets) {
        out.append(QStringView(text).mid(from, at - from));
        from = at + 1;
    }
    out.append(QStringView(text).mid(from));
    return out;
}

} // namespace

TextInRows cutLongLines(const QString& text)
{
    TextInRows rows;
    qsizetype copiedUpTo = 0; // text before this offset is in rows.text already
    int block = 0;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool last = end < 0;
        if (last)
            end = text.size();
        if (end - start > kLongLineLength) {
            if (rows.text.isNull())
                rows.text.reserve(text.size() + text.size() / kRowLength + 1);
            rows.text.append(QStringView(text).mid(copiedUpTo, start - copiedUpTo));
            for (qsizetype row = start; row < end;) {
                const qsizetype cut = rowEnd(text, row, end);
                if (row != start) {
                    rows.text.append(QLatin1Char('\n'));
                    rows.continuationRows.push_back(++block);
                }
                rows.text.append(QStringView(text).mid(row, cut - row));
                row = cut;
            }
            copiedUpTo = end;
        }
        if (last)
            break;
        start = end + 1;
        ++block;
    }
    if (rows.continuationRows.empty())
        rows.text = text;
    else
        rows.text.append(QStringView(text).mid(copiedUpTo));
    return rows;
}

namespace {

// Marks block as a continuation through cursor (recorded as the cursor's edits are).
void markRow(QTextCursor& cursor, const QTextBlock& block)
{
    cursor.setPosition(block.position());
    QTextCharFormat format = block.charFormat();
    format.setProperty(kRowBreakProperty, true);
    cursor.setBlockCharFormat(format);
}

// Removes the text from from to to, then deletes one character at at (before the caret when
// backwards), as one edit.
void removeAndDelete(QTextCursor& caret, int from, int to, int at, bool backwards)
{
    caret.beginEditBlock();
    if (from < to) {
        caret.setPosition(from);
        caret.setPosition(to, QTextCursor::KeepAnchor);
        caret.removeSelectedText();
    }
    caret.setPosition(at);
    if (backwards)
        caret.deletePreviousChar();
    else
        caret.deleteChar();
    caret.endEditBlock();
}

} // namespace

bool cutLongBlocks(QTextDocument& document, int from, int to)
{
    bool cut = false;
    QTextCursor cursor(&document);
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const QString text = block.text();
        if (text.size() <= kLongLineLength)
            continue;
        std::vector<qsizetype> cuts;
        for (qsizetype row = 0; row < text.size();) {
            row = rowEnd(text, row, text.size());
            if (row < text.size())
                cuts.push_back(row);
        }
        // From the last cut back, so that the places before it stay where they were.
        const int start = block.position();
        for (auto at = cuts.rbegin(); at != cuts.rend(); ++at) {
            cursor.setPosition(start + static_cast<int>(*at));
            cursor.insertBlock();
            markRow(cursor, cursor.block());
        }
        const int added = static_cast<int>(cuts.size());
        to += added;
        block = document.findBlock(start + static_cast<int>(cuts.back()) + added); // the last row
        cut = true;
    }
    return cut;
}

bool deleteBeforeRowBreak(QTextCursor& caret)
{
    const QTextBlock row = caret.block();
    if (caret.hasSelection() || caret.position() != row.position() || !isContinuationRow(row))
        return false;
    QTextBlock before = row.previous();
    while (before.length() == 1 && isContinuationRow(before))
        before = before.previous();
    if (before.length() > 1) {
        // The last character of the row before; the emptied rows between go with it.
        const int end = before.position() + before.length() - 1;
        removeAndDelete(caret, end, row.position() - 1, end, true);
    } else if (before.position() > 0) {
        // The line's first row is empty: the character before the caret is the line break.
        removeAndDelete(caret, before.position(), row.position() - 1, before.position(), true);
    }
    return true;
}

bool deleteAfterRowBreak(QTextCursor& caret)
{
    const QTextBlock row = caret.block();
    if (caret.hasSelection() || !caret.atBlockEnd() || !isContinuationRow(row.next()))
        return false;
    const int end = caret.position();
    QTextBlock after = row.next();
    while (isContinuationRow(after) && after.length() == 1)
        after = after.next();
    if (isContinuationRow(after)) {
        // The first character of the next row that holds one; the emptied rows before it go.
        removeAndDelete(caret, end, after.position() - 1, end + 1, false);
        caret.setPosition(end);
    } else if (after.isValid()) {
        // Only emptied rows up to the line's end: the character after the caret is the line
        // break.
        removeAndDelete(caret, end, after.position() - 1, end, false);
    }
    return true;
}

int lineEndPosition(const QTextBlock& row)
{
    QTextBlock last = row;
    while (isContinuationRow(last.next()))
        last = last.next();
    return last.position() + last.length() - 1;
}

int lineStartPosition(const QTextBlock& row)
{
    QTextBlock first = row;
    while (isContinuationRow(first))
        first = first.previous();
    return first.position();
}

void markContinuationRows(QTextDocument& document, const std::vector<int>& continuationRows)
{
    if (continuationRows.empty())
        return;
    const bool undoEnabled = document.isUndoRedoEnabled();
    const bool modified = document.isModified();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock(); // one change for the layout, not one per row
    QTextCharFormat format;
    for (const int number : continuationRows) {
        const QTextBlock block = document.findBlockByNumber(number);
        if (!block.isValid() || block.position() == 0)
            continue;
        cursor.setPosition(block.position());
        format = block.charFormat();
        format.setProperty(kRowBreakProperty, true);
        cursor.setBlockCharFormat(format);
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undoEnabled);
    document.setModified(modified);
}

bool isRowBreakFormat(const QTextCharFormat& format)
{
    return format.hasProperty(kRowBreakProperty);
}

bool isContinuationRow(const QTextBlock& block)
{
    return block.isValid() && block.position() > 0 && isRowBreakFormat(block.charFormat());
}

QTextCharFormat withoutRowBreak(QTextCharFormat format)
{
    format.clearProperty(kRowBreakProperty);
    return format;
}

QString plainTextOf(const QTextDocument& document)
{
    // The raw text holds a paragraph separator between blocks and nothing else: inserted text
    // never keeps one of its own (QTextCursor makes each a block).
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString textInLines(const QTextDocument& document)
{
    const QString text = plainTextOf(document);
    const std::vector<bool> marked = rowBreakFormatIndexes(document);
    if (std::find(marked.begin(), marked.end(), true) == marked.end())
        return text;
    std::vector<qsizetype> breaks;
    for (QTextBlock block = document.begin().next(); block.isValid(); block = block.next()) {
        if (isMarked(marked, block))
            breaks.push_back(block.position() - 1);
    }
    return breaks.empty() ? text : withoutCharactersAt(text, breaks);
}

QString selectedTextInLines(const QTextCursor& selection)
{
    const QTextDocument* document = selection.document();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    if (document == nullptr || start == end)
        return {};
    const std::vector<bool> marked = rowBreakFormatIndexes(*document);
    std::vector<qsizetype> breaks;
    for (QTextBlock block = document->findBlock(start).next();
         block.isValid() && block.position() <= end; block = block.next()) {
        if (isMarked(marked, block))
            breaks.push_back(block.position() - 1 - start);
    }
    if (breaks.empty())
        return {};
    // As the text box's own copy gives it: separators as LF, a no-break space as a space.
    QString text = withoutCharactersAt(selection.selectedText(), breaks);
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0: // the beginning and end of a frame
        case 0xFDD1:
            c = QLatin1Char('\n');
            break;
        case QChar::Nbsp:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace vorpel
