#pragma once
// Bytes that have no glyph of their own (raw bytes, Windows' 0x80, 0xA0 and 0xFD-0xFF, control
// characters) drawn as a small box holding the byte's value in hex: each is visible, and two
// different bytes never look alike, where a font would draw nothing or one and the same box.
#include <QColor>
#include <QStyledItemDelegate>

class QFont;
class QPainter;
class QRectF;
class QString;

namespace vorpel {

// Draws the mark of byte over cell (the place the font gives the character), in ink on paper.
void paintByteMark(QPainter& painter, const QRectF& cell, unsigned char byte, const QColor& ink,
                   const QColor& paper);

// Draws one line of text in the painter's font and pen from the left of rect, vertically
// centred, each character without a glyph as its byte's mark in the width the font gives it.
void drawTextWithByteMarks(QPainter& painter, const QRectF& rect, const QString& text,
                           const QColor& paper);

// The narrowest cell in which a mark is readable in font's size of text.
qreal byteMarkMinimumWidth(const QFont& font);

// True when some character of text is shown as a byte's mark.
bool hasByteMarks(const QString& text);

// Item delegate for lists of code page 932 lines: rows holding such bytes are drawn with their
// marks; every other row is drawn exactly as the style draws it.
class ByteMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace vorpel
