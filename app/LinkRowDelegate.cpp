/*
 * Paints a row in one of two ways, chosen by its length in bytes. Short rows go to
 * ByteMarkDelegate; for a long one the style draws an empty row, then CharAdvances picks the
 * characters in view and only those are decoded and drawn over it.
 */
#include "app/LinkRowDelegate.h"

#include "app/LinkListModel.h"
#include "platform/Codec.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <cmath>

namespace vorpel {

// The font must be the one the list draws with, since positions are summed from it while the text
// is painted in option.font. The model is held by reference and must live as long as rows are
// painted.
LinkRowDelegate::LinkRowDelegate(const LinkListModel& model, const QFont& font, QObject* parent)
    : ByteMarkDelegate(parent), model_(model), font_(font)
{}

void LinkRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const LinkLines& lines = model_.lines();
    const auto row = static_cast<std::size_t>(index.row());
    // An invalid index has row -1, which the cast turns into a huge number, so validity and range
    // are tested before lines[row] is read.
    if (!index.isValid() || row >= lines.size() || lines[row].size() <= kLongRowBytes) {
        ByteMarkDelegate::paint(painter, option, index);
        return;
    }
    const std::string_view line = lines[row];
    if (!advances_)
        advances_ = std::make_unique<CharAdvances>(font_);
    const CharAdvances& advances = *advances_;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    // The row without its text: background, selection and focus over the whole row.
    QStyleOptionViewItem whole = option;
    whole.index = index;
    // Without this flag the style draws no text, so the long line is never laid out.
    whole.features &= ~QStyleOptionViewItem::HasDisplay;
    whole.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &whole, painter, widget);

    // The text: only the characters between the viewport's edges, at the place the style
    // would put them within the whole row.
    QRect visible = option.rect;
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget))
        visible = visible.intersected(view->viewport()->rect());
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, widget) + 1;
    const int textLeft = option.rect.left() + margin;
    // Viewport edges become distances from the start of the text. QRect::right() is the last pixel
    // inside, hence the + 1: with textLeft at -497 and pixels 0 to 99 visible, the span asked for
    // is 497 to 597.
    const CharAdvances::Span span =
        advances.visibleSpan(line, visible.left() - textLeft, visible.right() + 1 - textLeft);
    if (span.begin == span.end)
        return;
    const QString text = decodeCp932(line.substr(span.begin, span.end - span.begin));
    const qreal spanWidth = advances.lineWidth(line.substr(span.begin, span.end - span.begin));
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    // The first and last characters may reach past the visible part, and the clip cuts them there.
    painter->setClipRect(visible);
    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    drawTextWithByteMarks(
        *painter, QRectF(textLeft + span.x, option.rect.top(), spanWidth, option.rect.height()),
        text, option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base));
    painter->restore();
}

} // namespace vorpel
