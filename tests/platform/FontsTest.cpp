#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

TEST(FontsTest, windowAndListFontsAreTheIpaStandInsAtTheDesignedPixelSizes)
{
    const QFont window = windowFont();
    const QFont list = listFont();

    EXPECT_EQ(window.family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(window.pixelSize(), 12);
    EXPECT_EQ(list.family(), QStringLiteral("IPAGothic"));
    EXPECT_EQ(list.pixelSize(), 15);
    EXPECT_TRUE(list.fixedPitch());
}

TEST(FontsTest, installFontSubstitutions_mapsTheDesignedFamiliesToTheIpaFonts)
{
    installFontSubstitutions();
    installFontSubstitutions(); // a second call adds nothing

    // Qt keeps substitute names in lower case; font families match ignoring case.
    EXPECT_EQ(QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック")), QStringList{"ipapgothic"});
    EXPECT_EQ(QFont::substitutes(QStringLiteral("ＭＳ ゴシック")), QStringList{"ipagothic"});

    if (!QFontDatabase::families().contains(QStringLiteral("IPAGothic")))
        GTEST_SKIP() << "the IPA fonts are not installed";
    // A window that names a designed family gets the same font as one built with windowFont().
    QFont designed(QStringLiteral("ＭＳ Ｐゴシック"));
    designed.setPixelSize(12);
    EXPECT_EQ(QFontInfo(designed).family(), QFontInfo(windowFont()).family());
    EXPECT_EQ(QFontInfo(windowFont()).family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(QFontInfo(listFont()).family(), QStringLiteral("IPAGothic"));
}

} // namespace
} // namespace vorpel
