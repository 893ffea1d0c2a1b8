#include "platform/Codec.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

struct RoundTrip {
    const char* text;  // UTF-8
    const char* bytes; // code page 932
};

class CodecRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTripTest, convertsBothWaysWithoutLoss)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const std::string bytes = GetParam().bytes;

    const EncodeResult encoded = encodeCp932(text);
    ASSERT_TRUE(encoded.ok());
    EXPECT_EQ(encoded.bytes, bytes);
    EXPECT_EQ(decodeCp932(bytes), text);
    EXPECT_EQ(utf8ToCp932(GetParam().text), bytes);
    EXPECT_EQ(cp932ToUtf8(bytes), std::string(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, CodecRoundTripTest, ::testing::Values(
    RoundTrip{"", ""},
    RoundTrip{"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\A.NC"},
    RoundTrip{"\\", "\x5C"},                       // never a yen sign
    RoundTrip{"~", "\x7E"},                        // never an overline
    RoundTrip{"表示", "\x95\x5C\x8E\xA6"},         // trail byte 0x5C
    RoundTrip{"ｱｲｳ", "\xB1\xB2\xB3"},              // half-width katakana
    RoundTrip{"～", "\x81\x60"},                   // full-width tilde (Windows mapping)
    RoundTrip{"①Ⅰ", "\x87\x40\x87\x54"},          // NEC special characters
    RoundTrip{"a\tb\r\nc", "a\tb\r\nc"}));

TEST(CodecTest, decode_bytesThatDoNotDecode_becomeReplacementAndDecodingGoesOn)
{
    const struct {
        std::string bytes;
        const char* shown;
    } cases[] = {
        {"A\x81", "A\xEF\xBF\xBD"},                       // lead byte cut off at the end
        {std::string("\x81\x20" "B", 3), "\xEF\xBF\xBD B"},  // lead byte with no valid trail
        {"\x80" "A\xA0" "B\xFD", "\xEF\xBF\xBD" "A\xEF\xBF\xBD" "B\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decodeCp932(c.bytes), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(decodeCp932(std::string("x\0y", 3)).size(), 3);
}

TEST(CodecTest, encode_unencodableCharacter_isReportedWithLineAndColumn)
{
    const struct {
        const char* text;
        const char* character;
        int line;
        int column;
    } cases[] = {
        {"é", "é", 1, 1},
        {"FILE=A\r\nFILE=Bé", "é", 2, 7},
        {"表\n\nab😀c", "😀", 3, 3},
        {"a\nb\nc€", "€", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EncodeResult result = encodeCp932(QString::fromUtf8(c.text));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure->character, QString::fromUtf8(c.character));
        EXPECT_EQ(result.failure->line, c.line);
        EXPECT_EQ(result.failure->column, c.column);
    }
}

TEST(CodecTest, encode_loneSurrogate_isRefused)
{
    QString text = QStringLiteral("ab");
    text.append(QChar(0xD800));
    const EncodeResult result = encodeCp932(text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.failure->column, 3);
}

TEST(CodecTest, nameConversions_refuseWhatDoesNotConvert)
{
    EXPECT_EQ(cp932ToUtf8("\x81"), std::nullopt);
    EXPECT_EQ(cp932ToUtf8("a\x80"), std::nullopt);
    EXPECT_EQ(utf8ToCp932("\xC3"), std::nullopt); // broken UTF-8
    EXPECT_EQ(utf8ToCp932("é.nc"), std::nullopt);
}

} // namespace
} // namespace vorpel
