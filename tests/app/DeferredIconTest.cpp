// An icon made on first use: made once, only when something needs its pictures, and then
// drawn exactly as the icon it stands for.
#include "app/DeferredIcon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <gtest/gtest.h>

namespace vorpel::test {
namespace {

QImage painted(const QIcon& icon, const QSize& size, QIcon::Mode mode)
{
    QImage image(size + QSize(6, 6), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(3, 3), size), Qt::AlignCenter, mode);
    return image;
}

TEST(DeferredIcon, isMadeOnceAndOnlyWhenItsPicturesAreNeeded)
{
    int made = 0;
    const QIcon icon = deferredIcon([&made] {
        ++made;
        return QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton);
    });
    QIcon copy = icon;
    EXPECT_FALSE(copy.isNull()); // a button lays out its picture's room without making it
    EXPECT_EQ(made, 0);

    (void)copy.pixmap(16, 16);
    (void)icon.pixmap(32, 32);
    (void)icon.availableSizes();
    EXPECT_EQ(made, 1);
}

TEST(DeferredIcon, drawsWhatTheRealIconDraws)
{
    const QIcon real = QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView);
    ASSERT_FALSE(real.isNull());
    const QIcon deferred = deferredIcon(
        [] { return QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView); });

    EXPECT_EQ(deferred.availableSizes(), real.availableSizes());
    for (const int side : {16, 20, 32, 48}) {
        const QSize size(side, side);
        for (const QIcon::Mode mode :
             {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            SCOPED_TRACE(testing::Message() << side << " px, mode " << int(mode));
            EXPECT_EQ(deferred.actualSize(size, mode), real.actualSize(size, mode));
            EXPECT_EQ(deferred.pixmap(size, mode).toImage(), real.pixmap(size, mode).toImage());
            EXPECT_EQ(painted(deferred, size, mode), painted(real, size, mode));
            // A screen of twice the pixel density asks for the larger pictures.
            const QPixmap dense = deferred.pixmap(size, 2.0, mode);
            EXPECT_EQ(dense.toImage(), real.pixmap(size, 2.0, mode).toImage());
            EXPECT_EQ(dense.devicePixelRatio(), real.pixmap(size, 2.0, mode).devicePixelRatio());
        }
    }
}

} // namespace
} // namespace vorpel::test
