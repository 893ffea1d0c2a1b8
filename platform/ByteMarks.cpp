/*
 * Draws text in which some characters stand for bare bytes, shown as small boxes with two hex
 * digits. The delegate leaves rows without such characters to the style; for the others it has the
 * style draw an empty row, then passes the text to drawTextWithByteMarks, which alternates plain
 * runs with calls to paintByteMark. The painter's font and pen carry the text's look through these
 * steps, so both must be set before drawTextWithByteMarks is called.
 */
#include "platform/ByteMarks.h"

#include "platform/Codec.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace vorpel {

void paintByteMark(QPainter& painter, const QRectF& cell, unsigned char byte, const QColor& ink,
                   const QColor& paper)
{
    // The caller goes on drawing text after the mark, so its pen, brush and font must come back
    // unchanged.
    painter.save();
    painter.fillRect(cell, paper);
    // The half pixels centre the 1-wide pen on whole pixels; a cell 16 high at top 0 gives a box
    // from 1.5 to 14.5, so the first size tried is floor(13 * 0.8) = 10.
    const QRectF box = cell.adjusted(0.5, 1.5, -0.5, -1.5);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);

    // The two hex digits side by side in the largest font that fits the box; in a cell too
    // narrow for that (a proportional font's missing glyph), one above the other.
    const QString digits = QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    QFont font = painter.font();
    // Leaves font at the size it tested, so the last call before drawing decides the size drawn.
    const auto fits = [&](const QString& text, qreal width, int size) {
        font.setPixelSize(size);
        return QFontMetricsF(font).horizontalAdvance(text) <= width;
    };
    constexpr int kSmallestReadable = 7;
    int pixels = static_cast<int>(std::floor(box.height() * 0.8));
    while (pixels > kSmallestReadable && !fits(digits, box.width() - 1, pixels))
        --pixels;
    // Not a repeat: the loop stops at 7 without testing it, and this call both tests that size and
    // sets it in font.
    if (fits(digits, box.width() - 1, pixels)) {
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, digits);
    } else {
        pixels = std::max(5, static_cast<int>(std::floor(box.height() / 2)));
        while (pixels > 5 && !fits(digits.left(1), box.width(), pixels))
            --pixels;
        // Set again because the loop can end at 5, or never call fits at all.
        font.setPixelSize(pixels);
        painter.setFont(font);
        QRectF half = box;
        half.setHeight(box.height() / 2);
        painter.drawText(half, Qt::AlignCenter, digits.left(1));
        // A QRectF's bottom is exactly top plus height, so the halves meet without a gap.
        half.moveTop(half.bottom());
        painter.drawText(half, Qt::AlignCenter, digits.right(1));
    }
    painter.restore();
}

qreal byteMarkMinimumWidth(const QFont& font)
{
    QFont digits(font);
    digits.setPixelSize(8);
    // The 3 covers what paintByteMark takes off: 1 for the box's insets and 1 for the slack in its
    // width test, with 1 to spare.
    return QFontMetricsF(digits).horizontalAdvance(QStringLiteral("00")) + 3;
}

bool hasByteMarks(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return byteShownAsMark(c).has_value(); });
}

void drawTextWithByteMarks(QPainter& painter, const QRectF& rect, const QString& text,
                           const QColor& paper)
{
    const QFontMetricsF metrics(painter.font());
    const qreal baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    const QColor ink = painter.pen().color();
    qreal x = rect.left();
    qsizetype runStart = 0;
    // Draws the pending text and moves x past it, but leaves runStart to the loop; between two
    // adjacent marks the run is empty and nothing happens.
    const auto drawRun = [&](qsizetype end) {
        if (end <= runStart)
            return;
        const QString run = text.mid(runStart, end - runStart);
        painter.drawText(QPointF(x, baseline), run);
        x += metrics.horizontalAdvance(run);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<unsigned char> byte = byteShownAsMark(text.at(i));
        if (!byte)
            continue;
        // The text before the mark goes first, since it moves x to where the mark's cell begins.
        drawRun(i);
        const qreal width = metrics.horizontalAdvance(text.at(i));
        const QRectF cell(x, baseline - metrics.ascent(), width, metrics.height());
        if (width > 0)
            paintByteMark(painter, cell, *byte, ink, paper);
        x += width;
        runStart = i + 1;
    }
    drawRun(text.size());
}

void ByteMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    if (!hasByteMarks(item.text)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The text's place is taken while the option still holds the text; the style then draws
    // the row without it (background, selection, focus) and the text is drawn here.
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // Qt's common style insets item text by this same margin, so marked rows line up with the rows
    // the style draws.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    textRect.adjust(margin, 0, -margin, 0);
    const QString text = item.text;
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = item.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        item.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    // The text is drawn whole, without eliding, so a long line would otherwise run out of its row.
    painter->setClipRect(item.rect);
    painter->setFont(item.font);
    painter->setPen(
        item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    drawTextWithByteMarks(
        *painter, textRect, text,
        item.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
    painter->restore();
}

} // namespace vorpel
