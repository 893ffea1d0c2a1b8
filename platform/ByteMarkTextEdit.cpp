#include "platform/ByteMarkTextEdit.h"

#include "platform/ByteMarks.h"
#include "platform/Codec.h"
#include "platform/LongLineRows.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <functional>

namespace vorpel {

namespace {

// The room after a row that goes on, for its mark.
qreal rowMarkRoom(const QFont& font)
{
    return QFontMetricsF(font).averageCharWidth();
}

// Spacing of the layout only (the text and its modified flag stay as they are): each glyphless
// character at least as wide as a readable mark needs, and room after the last character of a
// row that goes on for the row's mark, so that the mark is in view even after the widest row.
class LayoutSpacing : public QSyntaxHighlighter {
public:
    LayoutSpacing(QTextDocument* document, bool widenByteMarks, bool roomForRowMarks)
        : QSyntaxHighlighter(document), widenByteMarks_(widenByteMarks),
          roomForRowMarks_(roomForRowMarks)
    {}
    bool widensByteMarks() const { return widenByteMarks_; }
    bool makesRoomForRowMarks() const { return roomForRowMarks_; }

protected:
    void highlightBlock(const QString& text) override
    {
        const QFont font = document()->defaultFont();
        if (widenByteMarks_)
            widenMarks(text, font);
        if (roomForRowMarks_ && !text.isEmpty() && isContinuationRow(currentBlock().next())) {
            const int last = static_cast<int>(text.size() - 1);
            QTextCharFormat roomy = format(last);
            roomy.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            roomy.setFontLetterSpacing(roomy.fontLetterSpacing() + rowMarkRoom(font));
            setFormat(last, 1, roomy);
        }
    }

private:
    void widenMarks(const QString& text, const QFont& font)
    {
        const QFontMetricsF metrics(font);
        const qreal wanted = byteMarkMinimumWidth(font);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!byteShownAsMark(text.at(i)))
                continue;
            const qreal extra = wanted - metrics.horizontalAdvance(text.at(i));
            if (extra <= 0)
                continue;
            QTextCharFormat wider;
            wider.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            wider.setFontLetterSpacing(extra);
            setFormat(static_cast<int>(i), 1, wider);
        }
    }

    const bool widenByteMarks_;
    const bool roomForRowMarks_;
};

} // namespace

ByteMarkTextEdit::ByteMarkTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    updateLayoutSpacing();
}

void ByteMarkTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateLayoutSpacing();
}

void ByteMarkTextEdit::updateLayoutSpacing()
{
    const qreal natural =
        QFontMetricsF(font()).horizontalAdvance(QChar(static_cast<char16_t>(kRawByteBase + 0x81)));
    const bool widen = natural < byteMarkMinimumWidth(font());
    auto* current = static_cast<LayoutSpacing*>(layoutSpacing_);
    if (current != nullptr && current->widensByteMarks() == widen
        && current->makesRoomForRowMarks() == mayHoldRows_)
        return;
    delete layoutSpacing_;
    layoutSpacing_ = nullptr;
    if (!widen && !mayHoldRows_)
        return;
    layoutSpacing_ = new LayoutSpacing(document(), widen, mayHoldRows_);
    layoutSpacing_->rehighlight(); // before the next paint, not after it
}

void ByteMarkTextEdit::setPlainTextInRows(const QString& text)
{
    TextInRows rows = cutLongLines(text);
    mayHoldRows_ = !rows.continuationRows.empty();
    if (mayHoldRows_) {
        // The spacing is laid on once the rows are marked, not once more for the text before.
        delete layoutSpacing_;
        layoutSpacing_ = nullptr;
    } else {
        updateLayoutSpacing();
    }
    setPlainText(rows.text);
    markContinuationRows(*document(), rows.continuationRows);
    if (mayHoldRows_)
        updateLayoutSpacing();
}

QString ByteMarkTextEdit::plainTextInLines() const
{
    return mayHoldRows_ ? textInLines(*document()) : plainTextOf(*document());
}

QMimeData* ByteMarkTextEdit::createMimeDataFromSelection() const
{
    if (mayHoldRows_) {
        const QString text = selectedTextInLines(textCursor());
        if (!text.isNull()) {
            auto* mime = new QMimeData;
            mime->setText(text);
            return mime;
        }
    }
    return QPlainTextEdit::createMimeDataFromSelection();
}

namespace {

// Keys that put text at the caret (in place of the selection): Enter and printable text.
bool insertsText(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return true;
    const QString text = event.text();
    if (text.isEmpty() || (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    return text.at(0).isPrint() || text.at(0) == QLatin1Char('\t');
}

// The characters QTextCursor::insertText turns into a block separator besides CR and LF.
bool becomesLineBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

} // namespace

bool ByteMarkTextEdit::refuses(const QString& text)
{
    const auto found = std::find_if(text.begin(), text.end(), becomesLineBreak);
    if (found == text.end())
        return false;
    emit textRefused(QString(*found));
    return true;
}

void ByteMarkTextEdit::keepInsertedTextOffRowBreaks(bool replacesSelection)
{
    if (!mayHoldRows_)
        return;
    QTextCursor caret = textCursor();
    if (!isRowBreakFormat(caret.charFormat()))
        return;
    if (caret.hasSelection()) {
        // The selection cannot keep its formats and have the caret's cleared, so it goes
        // first; only text that replaces it gets here.
        if (!replacesSelection)
            return;
        caret.removeSelectedText();
        setTextCursor(caret);
        if (!isRowBreakFormat(caret.charFormat()))
            return;
    }
    setCurrentCharFormat(withoutRowBreak(caret.charFormat()));
}

bool ByteMarkTextEdit::deleteBesideRowBreak(const QKeyEvent& event)
{
    if (!mayHoldRows_)
        return false;
    QTextCursor caret = textCursor();
    bool handled = false;
    if (event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier))
        handled = deleteBeforeRowBreak(caret);
    else if (event.matches(QKeySequence::Delete))
        handled = deleteAfterRowBreak(caret);
    if (handled)
        setTextCursor(caret);
    return handled;
}

bool ByteMarkTextEdit::moveAcrossRows(const QKeyEvent& event)
{
    if (!mayHoldRows_)
        return false;
    QTextCursor caret = textCursor();
    const QTextBlock row = caret.block();
    const bool select =
        event.matches(QKeySequence::SelectEndOfLine) || event.matches(QKeySequence::SelectStartOfLine);
    int target = -1;
    if (event.matches(QKeySequence::MoveToEndOfLine) || event.matches(QKeySequence::SelectEndOfLine)) {
        if (caret.atBlockEnd() && isContinuationRow(row.next()))
            target = lineEndPosition(row);
    } else if (event.matches(QKeySequence::MoveToStartOfLine)
               || event.matches(QKeySequence::SelectStartOfLine)) {
        if (caret.atBlockStart() && isContinuationRow(row))
            target = lineStartPosition(row);
    }
    if (target < 0)
        return false;
    caret.setPosition(target, select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(caret);
    return true;
}

bool ByteMarkTextEdit::mayMakeALongLine(qsizetype inserted) const
{
    return textCursor().block().length() - 1 + inserted > kLongLineLength;
}

void ByteMarkTextEdit::insertCuttingLongLines(const std::function<void()>& insert)
{
    // One edit: undo takes the text and the cut back together, and the text box lays out the
    // rows only, never the whole line.
    QTextCursor edit(document());
    edit.beginEditBlock();
    insert();
    const int caret = textCursor().position();
    const bool cut = cutLongBlocks(*document(), caret, caret);
    edit.endEditBlock();
    if (cut)
        startShowingRows();
}

void ByteMarkTextEdit::startShowingRows()
{
    if (mayHoldRows_)
        return;
    mayHoldRows_ = true;
    updateLayoutSpacing();
}

void ByteMarkTextEdit::keyPressEvent(QKeyEvent* event)
{
    // A typed character that code page 932 writes as another is typed as that other.
    if (insertsText(*event)) {
        const QString own = withCp932OwnCharacters(event->text());
        if (own != event->text()) {
            QKeyEvent typed(event->type(), event->key(), event->modifiers(),
                            event->nativeScanCode(), event->nativeVirtualKey(),
                            event->nativeModifiers(), own, event->isAutoRepeat(),
                            static_cast<quint16>(event->count()));
            keyPressEvent(&typed);
            event->setAccepted(typed.isAccepted());
            return;
        }
    }
    if (insertsText(*event) && refuses(event->text())) {
        event->accept();
        return;
    }
    if (deleteBesideRowBreak(*event) || moveAcrossRows(*event)) {
        event->accept();
        ensureCursorVisible();
        return;
    }
    const bool inserts = insertsText(*event);
    keepInsertedTextOffRowBreaks(inserts);
    if (inserts && mayMakeALongLine(event->text().size()))
        insertCuttingLongLines([this, event] { QPlainTextEdit::keyPressEvent(event); });
    else
        QPlainTextEdit::keyPressEvent(event);
}

void ByteMarkTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text shows, and commits, the characters code page 932 will write.
    const QString ownCommit = withCp932OwnCharacters(event->commitString());
    const QString ownPreedit = withCp932OwnCharacters(event->preeditString());
    if (ownCommit != event->commitString() || ownPreedit != event->preeditString()) {
        QInputMethodEvent composed(ownPreedit, event->attributes());
        composed.setCommitString(ownCommit, event->replacementStart(), event->replacementLength());
        inputMethodEvent(&composed);
        event->setAccepted(composed.isAccepted());
        return;
    }
    if (refuses(event->commitString())) {
        // The composition goes on being shown; only the refused text is not committed.
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&withoutCommit);
        event->accept();
        return;
    }
    keepInsertedTextOffRowBreaks(!event->commitString().isEmpty()
                                 || !event->preeditString().isEmpty());
    if (mayMakeALongLine(event->commitString().size()))
        insertCuttingLongLines([this, event] { QPlainTextEdit::inputMethodEvent(event); });
    else
        QPlainTextEdit::inputMethodEvent(event);
}

void ByteMarkTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Pasted or dropped text brings in the characters code page 932 will write.
    if (source != nullptr && source->hasText()) {
        const QString own = withCp932OwnCharacters(source->text());
        if (own != source->text()) {
            QMimeData pasted;
            pasted.setText(own);
            insertFromMimeData(&pasted);
            return;
        }
    }
    if (source != nullptr && refuses(source->text()))
        return;
    keepInsertedTextOffRowBreaks(true);
    const QString text = source != nullptr && source->hasText() ? source->text() : QString();
    const QTextCursor caret = textCursor();
    // The longest line the paste can make: the text's own longest, with the caret's row around it.
    qsizetype longest = caret.block().length() - 1;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start + caret.block().length() - 1);
        start = end + 1;
    }
    if (longest <= kLongLineLength) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Inserted and cut into rows in one edit: the text box lays out only the rows, never the
    // whole line, and one undo takes the paste back.
    QTextCursor edit = caret;
    edit.beginEditBlock();
    const int from = edit.selectionStart();
    edit.insertText(text);
    cutLongBlocks(*document(), from, edit.position());
    edit.endEditBlock();
    setTextCursor(edit);
    startShowingRows();
    ensureCursorVisible();
}

void ByteMarkTextEdit::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);

    QPainter painter(viewport());
    painter.setFont(font());
    const QPointF offset = contentOffset();
    const qreal bottom = event->rect().bottom();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(offset);
        if (bounds.top() > bottom)
            break;
        if (!block.isVisible() || block.layout() == nullptr)
            continue;
        paintByteMarks(painter, block, bounds);
        if (mayHoldRows_ && isContinuationRow(block.next()))
            paintRowGoesOn(painter, block, bounds);
    }
}

void ByteMarkTextEdit::paintByteMarks(QPainter& painter, const QTextBlock& block,
                                      const QRectF& bounds)
{
    const QString text = block.text();
    if (!hasByteMarks(text))
        return;
    const QTextLayout* layout = block.layout();
    const QTextCursor cursor = textCursor();
    const int selectionStart = cursor.selectionStart();
    const int selectionEnd = cursor.selectionEnd();
    const QPalette& colors = palette();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<unsigned char> byte = byteShownAsMark(text.at(i));
        if (!byte)
            continue;
        const int position = static_cast<int>(i);
        const QTextLine line = layout->lineForTextPosition(position);
        if (!line.isValid())
            continue;
        const qreal left = line.cursorToX(position);
        const qreal right = line.cursorToX(position + 1);
        if (right <= left)
            continue;
        const QRectF cell(bounds.left() + left, bounds.top() + line.y(), right - left,
                          line.height());
        const int at = block.position() + position;
        const bool selected = at >= selectionStart && at < selectionEnd;
        paintByteMark(painter, cell, *byte,
                      colors.color(selected ? QPalette::HighlightedText : QPalette::Text),
                      colors.color(selected ? QPalette::Highlight : QPalette::Base));
    }
}

void ByteMarkTextEdit::paintRowGoesOn(QPainter& painter, const QTextBlock& block,
                                      const QRectF& bounds)
{
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0)
        return;
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    // A hooked arrow, down and back to the left, in the room LayoutSpacing leaves after the
    // row's last character: the row goes on at the start of the next one.
    const qreal width = rowMarkRoom(document()->defaultFont());
    const qreal left =
        bounds.left() + line.x() + line.naturalTextWidth() - (block.text().isEmpty() ? 0 : width);
    const qreal top = bounds.top() + line.y();
    const qreal height = line.height();
    const QPointF corner(left + width * 0.7, top + height * 0.65);
    const QPointF tip(left + width * 0.15, corner.y());
    const qreal head = width * 0.3;
    QPainterPath arrow;
    arrow.moveTo(corner.x(), top + height * 0.25);
    arrow.lineTo(corner);
    arrow.lineTo(tip);
    arrow.moveTo(tip.x() + head, tip.y() - head);
    arrow.lineTo(tip);
    arrow.lineTo(tip.x() + head, tip.y() + head);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.restore();
}

} // namespace vorpel
