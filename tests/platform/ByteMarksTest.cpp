/*
 * Renders text holding bytes that have no glyph and compares the images pixel by pixel, since a
 * mark exists only as something painted. The same text goes through three paths: the drawing
 * function on a bare image, the delegate in a list view, and the text box. In each, size and font
 * stay the same between the images compared, so a difference can come only from the text or its
 * marks.
 */
#include "platform/ByteMarks.h"
#include "platform/ByteMarkTextEdit.h"
#include "platform/Codec.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringListModel>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

// The character that stands for a byte which forms no character of its own: the byte's value added
// to kRawByteBase.
QString raw(unsigned char byte)
{
    return QString(QChar(static_cast<char16_t>(kRawByteBase + byte)));
}

// The background handed to the drawing function matches the white fill.
QImage drawn(const QString& text)
{
    QImage image(80, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::black);
    drawTextWithByteMarks(painter, QRectF(0, 0, 80, 16), text, Qt::white);
    return image;
}

TEST(ByteMarks, eachByteWithoutAGlyph_isDrawnVisiblyAndUnlikeAnyOther)
{
    QImage blank(80, 16, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Three raw bytes, three characters that single bytes decode to but that have no glyph, and
    // NUL.
    const QString texts[] = {raw(0x81),
                             raw(0x82),
                             raw(0xFC),
                             QString(QChar(0x80)),
                             QString(QChar(0xF8F0)),
                             QString(QChar(0xF8F3)),
                             QString(QChar(0))};
    std::vector<QImage> images;
    for (const QString& text : texts) {
        SCOPED_TRACE(static_cast<int>(text.at(0).unicode()));
        const QImage image = drawn(QStringLiteral("A") + text);
        EXPECT_NE(image, drawn(QStringLiteral("A")));
        // Comparing with all earlier images covers each pair once, 21 for the seven texts.
        for (const QImage& other : images)
            EXPECT_NE(image, other);
        images.push_back(image);
    }
}

TEST(ByteMarks, textWithoutSuchBytes_isDrawnByTheStyleAsBefore)
{
    // A kanji and a tab count as ordinary text, while a single raw byte in the middle of a line is
    // enough for a yes.
    EXPECT_FALSE(hasByteMarks(QStringLiteral("FILE=C:\\NC\\表.NC\t;x")));
    EXPECT_TRUE(hasByteMarks(QStringLiteral("FILE=") + raw(0x85) + QStringLiteral("@")));
}

// The rows of a list view, drawn by the delegate.
QImage listRow(const QString& text)
{
    QStringListModel model({text});
    QListView view;
    // The view does not take ownership of its delegate; being its parent is what gets the delegate
    // deleted.
    view.setItemDelegate(new ByteMarkDelegate(&view));
    view.setModel(&model);
    view.resize(120, 40);
    // grab paints the widget into a pixmap without it having to be shown.
    return view.grab().toImage();
}

TEST(ByteMarks, listRows_showTheMarkOfEachRawByte)
{
    const QImage with81 = listRow(QStringLiteral("A") + raw(0x81));
    EXPECT_NE(with81, listRow(QStringLiteral("A") + raw(0x82)));
    // A raw byte must not look like the replacement character, which would hide which byte it was.
    EXPECT_NE(with81, listRow(QStringLiteral("A") + QChar(QChar::ReplacementCharacter)));
}

// Takes the base class so that the marking box and a plain one are filled and sized alike.
QImage editorShowing(QPlainTextEdit& edit, const QString& text)
{
    edit.setPlainText(text);
    edit.resize(120, 60);
    return edit.grab().toImage();
}

TEST(ByteMarks, textBox_showsTheMarkOfEachRawByteAndKeepsTheText)
{
    ByteMarkTextEdit marked;
    QPlainTextEdit plain;
    const QString text = QStringLiteral("A") + raw(0x81);
    const QImage with81 = editorShowing(marked, text);
    // The marks are a matter of painting: the text read back still holds the raw byte's character,
    // so it can be encoded to the same byte again.
    EXPECT_EQ(marked.toPlainText(), text);
    EXPECT_NE(with81, editorShowing(plain, text));
    EXPECT_NE(with81, editorShowing(marked, QStringLiteral("A") + raw(0x82)));
}

} // namespace
} // namespace vorpel
