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
