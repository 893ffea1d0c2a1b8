#include "platform/ByteMarkTextEdit.h"

#include "platform/ByteMarks.h"
#include "platform/Codec.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>

namespace vorpel {

namespace {

// Lays each glyphless character out at least as wide as a readable mark needs. The formats it
// sets belong to the layout only: the text and its modified flag stay as they are.
class MarkSpacing : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    void highlightBlock(const QString& text) override
    {
        const QFont font = document()->defaultFont();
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
};

} // namespace

ByteMarkTextEdit::ByteMarkTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    updateMarkSpacing();
}

void ByteMarkTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateMarkSpacing();
}

void ByteMarkTextEdit::updateMarkSpacing()
{
    const qreal natural =
        QFontMetricsF(font()).horizontalAdvance(QChar(static_cast<char16_t>(kRawByteBase + 0x81)));
    const bool needed = natural < byteMarkMinimumWidth(font());
    if (needed && markSpacing_ == nullptr) {
        markSpacing_ = new MarkSpacing(document());
    } else if (!needed && markSpacing_ != nullptr) {
        delete markSpacing_;
        markSpacing_ = nullptr;
    }
}

void ByteMarkTextEdit::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);

    QPainter painter(viewport());
    painter.setFont(font());
    const QPointF offset = contentOffset();
    const QTextCursor cursor = textCursor();
    const int selectionStart = cursor.selectionStart();
    const int selectionEnd = cursor.selectionEnd();
    const QPalette& colors = palette();
    const qreal bottom = event->rect().bottom();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(offset);
        if (bounds.top() > bottom)
            break;
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        if (!block.isVisible() || layout == nullptr || !hasByteMarks(text))
            continue;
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
}

} // namespace vorpel
