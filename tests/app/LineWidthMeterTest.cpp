// The widest line as the list's scroll extent needs it: equal to measuring every line with the
// font, whichever lines are estimated on the way.
#include "app/LineWidthMeter.h"
#include "platform/Codec.h"
#include "platform/Fonts.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace vorpel {
namespace {

int measuredOneByOne(const QFont& font, const std::vector<std::string>& lines)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(decodeCp932(line)));
    return widest;
}

TEST(LineWidthMeter, widest_equalsMeasuringEveryLine)
{
    installFontSubstitutions();
    std::vector<std::string> ascii;
    for (int i = 0; i < 500; ++i) // many lines of one length, as NC lists have them
        ascii.push_back("FILE=C:\\NC\\SUB\\O" + std::to_string(1000 + i % 9000) + ".NC ;part "
                        + std::to_string(i % 10));
    ascii.push_back("FILE=C:\\NC\\WWWWWWWW.NC");
    ascii.push_back("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii");

    std::vector<std::string> withJapanese = ascii;
    withJapanese.push_back(
        "FILE=C:\\\x95\x5C\x8E\xA6\\O1000.NC ;\x83\x5C\x83\x74\x83\x67"); // 表示, ソフト
    withJapanese.push_back(
        "\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF\xC0\xC1\xC2");

    for (const QFont& font : {windowFont(), QFont(QStringLiteral("DejaVu Sans"), 9)}) {
        const LineWidthMeter meter(font);
        EXPECT_EQ(meter.widest(ascii), measuredOneByOne(font, ascii))
            << font.family().toStdString();
        EXPECT_EQ(meter.widest(withJapanese), measuredOneByOne(font, withJapanese))
            << font.family().toStdString();
    }
    EXPECT_EQ(LineWidthMeter(windowFont()).widest({}), 0);
}

} // namespace
} // namespace vorpel
