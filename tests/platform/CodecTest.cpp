#include "platform/Codec.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace vorpel {
namespace {

QString raw(unsigned char byte)
{
    return QString(QChar(static_cast<char16_t>(kRawByteBase + byte)));
}

std::string pairBytes(unsigned code)
{
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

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

INSTANTIATE_TEST_SUITE_P(
    Table, CodecRoundTripTest,
    ::testing::Values(RoundTrip{"", ""}, RoundTrip{"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\A.NC"},
                      RoundTrip{"\\", "\x5C"},               // never a yen sign
                      RoundTrip{"~", "\x7E"},                // never an overline
                      RoundTrip{"表示", "\x95\x5C\x8E\xA6"}, // trail byte 0x5C
                      RoundTrip{"ｱｲｳ", "\xB1\xB2\xB3"},      // half-width katakana
                      RoundTrip{"～", "\x81\x60"},           // full-width tilde (Windows mapping)
                      RoundTrip{"①Ⅰ", "\x87\x40\x87\x54"},   // NEC special characters
                      RoundTrip{"\xEE\x80\x80", "\xF0\x40"}, // U+E000, first user-defined character
                      RoundTrip{"a\tb\r\nc", "a\tb\r\nc"},
                      // The characters Windows has where iconv has none.
                      RoundTrip{"\xC2\x80", "\x80"},       // U+0080
                      RoundTrip{"\xEF\xA3\xB0", "\xA0"},   // U+F8F0
                      RoundTrip{"\xEF\xA3\xB1", "\xFD"},   // U+F8F1
                      RoundTrip{"\xEF\xA3\xB2", "\xFE"},   // U+F8F2
                      RoundTrip{"\xEF\xA3\xB3", "\xFF"})); // U+F8F3

TEST(CodecTest, decode_bytesThatFormNoCharacter_becomeRawBytesOfTheirOwn)
{
    const struct {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"A\x81", "A" + raw(0x81)}, // lead byte cut off at the end
        {std::string("\x81\x20"
                     "B",
                     3),
         raw(0x81) + " B"},                                        // no trail byte after it
        {"\x85\x40", raw(0x85) + "@"},                             // unassigned pair: '@' stays
        {"\x85\x81\x40", raw(0x85) + QString(QChar(0x3000))},      // the next character is whole
        {"\xEB\x5C\x85\x5C", raw(0xEB) + "\\" + raw(0x85) + "\\"}, // neither swallows a "\"
        {"\x81\r\n\xFC", raw(0x81) + "\r\n" + raw(0xFC)},          // cut off before a line end
        {std::string("\x82\x00", 2), raw(0x82) + QChar(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(decodeCp932(c.bytes), c.shown);
        const EncodeResult back = encodeCp932(c.shown);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.bytes, c.bytes);
        EXPECT_EQ(utf8ToCp932(cp932ToUtf8(c.bytes).value()), c.bytes);
    }
}

TEST(CodecTest, everySingleByte_decodesToOneCharacterAndBack)
{
    std::set<char16_t> seen;
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string bytes(1, static_cast<char>(b));
        const QString text = decodeCp932(bytes);
        ASSERT_EQ(text.size(), 1);
        EXPECT_NE(text.at(0), QChar::ReplacementCharacter);
        EXPECT_TRUE(seen.insert(text.at(0).unicode()).second) << "two bytes share a character";
        const EncodeResult back = encodeCp932(text);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.bytes, bytes);
    }
}

// Every pair of bytes comes back as it was, except the second code of a character that code
// page 932 has twice (the editor keeps those by keeping unchanged lines' bytes). Returns the
// lead bytes of such second codes.
std::set<unsigned> checkEveryPairAndCollectDuplicateLeads()
{
    std::set<unsigned> duplicateLeads;
    for (unsigned code = 0; code < 0x10000; ++code) {
        const std::string bytes = pairBytes(code);
        const QString text = decodeCp932(bytes);
        const EncodeResult back = encodeCp932(text);
        EXPECT_TRUE(back.ok()) << std::hex << code;
        if (back.bytes == bytes)
            continue;
        // A duplicate: one character, written with the code page's other code for it.
        EXPECT_EQ(text.size(), 1) << std::hex << code;
        EXPECT_EQ(back.bytes.size(), 2u) << std::hex << code;
        EXPECT_EQ(decodeCp932(back.bytes), text) << std::hex << code;
        duplicateLeads.insert(code >> 8);
    }
    return duplicateLeads;
}

TEST(CodecTest, everyPairOfBytes_roundTripsAndRandomTextsToo)
{
    const std::set<unsigned> duplicateLeads = checkEveryPairAndCollectDuplicateLeads();
    // The duplicates known from the code page itself are among them.
    for (const unsigned code : {0xED40u, 0xFA4Au, 0x8790u, 0xEEF9u})
        EXPECT_NE(encodeCp932(decodeCp932(pairBytes(code))).bytes, pairBytes(code));

    std::mt19937 random(932);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> anyLength(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        for (int n = anyLength(random); n > 0; --n) {
            int b = anyByte(random);
            while (duplicateLeads.count(static_cast<unsigned>(b)) != 0)
                b = anyByte(random);
            bytes.push_back(static_cast<char>(b));
        }
        const EncodeResult back = encodeCp932(decodeCp932(bytes));
        ASSERT_TRUE(back.ok());
        ASSERT_EQ(back.bytes, bytes);
        ASSERT_EQ(utf8ToCp932(cp932ToUtf8(bytes).value()), bytes);
    }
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
        {"C:\\NC\\¥100", "¥", 1, 7},            // would become a "\"
        {"O‾1", "‾", 1, 2},                     // would become a "~"
        {"\xEF\x9E\xA1", "\xEF\x9E\xA1", 1, 1}, // U+F7A1: that byte is a character, never raw
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD", 1, 1}, // U+FFFD
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EncodeResult result = encodeCp932(QString::fromUtf8(c.text));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure->character, QString::fromUtf8(c.character));
        EXPECT_EQ(result.failure->line, c.line);
        EXPECT_EQ(result.failure->column, c.column);
        EXPECT_EQ(utf8ToCp932(c.text), std::nullopt);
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

TEST(CodecTest, utf8ToCp932_refusesBrokenUtf8)
{
    for (const std::string broken :
         {"\xC3", "a\xC3(", "\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80"}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(utf8ToCp932(broken), std::nullopt);
    }
}

TEST(CodecTest, byteShownAsMark_namesTheBytesThatHaveNoGlyph)
{
    const struct {
        char16_t character;
        int byte; // -1: an ordinary character
    } cases[] = {
        {kRawByteBase + 0x81, 0x81},
        {kRawByteBase + 0xFC, 0xFC},
        {0x0080, 0x80},
        {0xF8F0, 0xA0},
        {0xF8F3, 0xFF},
        {0x0000, 0x00},
        {0x001B, 0x1B},
        {0x007F, 0x7F},
        {'A', -1},
        {'\t', -1},
        {'\n', -1},
        {0x3000, -1},
        {0xE000, -1},
        {kRawByteBase + 0xA1, -1}, // no byte decodes to it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        const std::optional<unsigned char> byte = byteShownAsMark(QChar(c.character));
        if (c.byte < 0)
            EXPECT_EQ(byte, std::nullopt);
        else
            EXPECT_EQ(byte, static_cast<unsigned char>(c.byte));
    }
}

} // namespace
} // namespace vorpel
