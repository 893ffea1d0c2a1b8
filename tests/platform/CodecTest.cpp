#include "platform/Codec.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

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

// Every pair of bytes comes back as the same text, and as the same bytes except the second or
// third code of a character that code page 932 has more than once. Returns those codes.
std::set<unsigned> checkEveryPairAndCollectDuplicates()
{
    std::set<unsigned> duplicates;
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
        duplicates.insert(code);
    }
    return duplicates;
}

std::set<unsigned> leadBytesOf(const std::set<unsigned>& codes)
{
    std::set<unsigned> leads;
    for (const unsigned code : codes)
        leads.insert(code >> 8);
    return leads;
}

bool isLeadByte(unsigned b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Encodes what bytes decode to and checks that it decodes to the same text; the bytes written.
std::string encodedTextOf(const std::string& bytes)
{
    const QString text = decodeCp932(bytes);
    const EncodeResult back = encodeCp932(text);
    EXPECT_TRUE(back.ok());
    EXPECT_EQ(decodeCp932(back.bytes), text);
    const std::optional<std::string> viaUtf8 = utf8ToCp932(cp932ToUtf8(bytes).value());
    EXPECT_EQ(viaUtf8, back.bytes);
    return back.bytes;
}

TEST(CodecTest, everyPairOfBytes_comesBackAsTheSameTextAndOnlyDuplicatesChangeBytes)
{
    const std::set<unsigned> duplicates = checkEveryPairAndCollectDuplicates();
    EXPECT_EQ(duplicates.size(), 398u); // the figure the codec's header gives
    for (const unsigned code : {0xED40u, 0xFA4Au, 0x8790u, 0xEEF9u, 0xEE87u})
        EXPECT_EQ(duplicates.count(code), 1u) << std::hex << code;
    EXPECT_EQ(leadBytesOf(duplicates), (std::set<unsigned>{0x87, 0xED, 0xEE, 0xFA}));
}

TEST(CodecTest, rawLeadByteBeforeEveryCodeOfADuplicatedCharacter_comesBackAsTheSameText)
{
    // Every code of every character that has more than one, after every lead byte: where the
    // lead byte stays raw, the encoder must not write a code it would pair with.
    std::set<unsigned> codes;
    for (const unsigned code : checkEveryPairAndCollectDuplicates()) {
        const Cp932Codes all = cp932CodesOf(decodeCp932(pairBytes(code)).at(0).unicode());
        codes.insert(all.codes, all.codes + all.count);
    }
    int rawBeforeDuplicate = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(lead))
            continue;
        for (const unsigned code : codes) {
            const std::string bytes = std::string(1, static_cast<char>(lead)) + pairBytes(code);
            SCOPED_TRACE(::testing::Message() << std::hex << lead << " " << code);
            encodedTextOf(bytes);
            if (decodeCp932(bytes).size() == 2)
                ++rawBeforeDuplicate;
        }
    }
    EXPECT_GT(rawBeforeDuplicate, 0);
}

TEST(CodecTest, rawLeadByteBeforeADuplicatedCharacter_isWrittenSoThatItStaysRaw)
{
    const struct {
        const char* what;
        std::string bytes;
        std::string written;
    } cases[] = {
        // 諒 is written 0xFBA3, and 0xEE 0xFB would read as "＇".
        {"NEC-selected IBM kanji", "\xEE\xEE\x87", "\xEE\xEE\x87"},
        {"NEC-selected IBM kanji in a path", "FILE=D:\\\xEE\xEE\x87.NC",
         "FILE=D:\\\xEE\xEE\x87.NC"},
        // Ⅰ is written 0x8754, and 0x81 0x87 would read as "∞".
        {"Roman numeral in the IBM rows", "\x81\xFA\x4A", "\x81\xFA\x4A"},
        // ∵ is written 0x81E6; its NEC code 0x879A pairs with 0x81 as well.
        {"NEC row 13 symbol in the IBM rows", "\x81\xFA\x5B", "\x81\xFA\x5B"},
        // No code of its own is at risk: the encoder's own code is kept.
        {"raw byte before the encoder's own code", "\x85\xFA\x5C", "\x85\xFA\x5C"},
        {"raw byte before the second code", "\x85\xED\x40", "\x85\xFA\x5C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encodedTextOf(c.bytes), c.written);
    }
}

TEST(CodecTest, randomTextsWithDuplicatesLeadBytes_comeBackAsTheSameText)
{
    const std::set<unsigned> duplicates = checkEveryPairAndCollectDuplicates();
    const std::set<unsigned> duplicateLeads = leadBytesOf(duplicates);
    // Any lead byte may stand alone before a code: the raw bytes that pair with the encoder's
    // own codes (0x81-0x84, 0x87, 0xEA, 0xEE, ...) among them.
    std::vector<unsigned> leads;
    for (unsigned b = 0x81; b <= 0xFC; ++b) {
        if (isLeadByte(b))
            leads.push_back(b);
    }
    const std::vector<unsigned> codes(duplicates.begin(), duplicates.end());

    std::mt19937 random(932);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> anyLength(0, 40);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<std::size_t> anyLead(0, leads.size() - 1);
    std::uniform_int_distribution<std::size_t> anyCode(0, codes.size() - 1);
    for (int round = 0; round < 20000; ++round) {
        // Without those lead bytes every text comes back as its very bytes.
        std::string plain;
        for (int n = anyLength(random); n > 0; --n) {
            int b = anyByte(random);
            while (duplicateLeads.count(static_cast<unsigned>(b)) != 0)
                b = anyByte(random);
            plain.push_back(static_cast<char>(b));
        }
        ASSERT_EQ(encodeCp932(decodeCp932(plain)).bytes, plain);
        ASSERT_EQ(utf8ToCp932(cp932ToUtf8(plain).value()), plain);

        // With them (alone, and starting a duplicate code), the same text.
        std::string mixed;
        for (int n = anyLength(random); n > 0; --n) {
            switch (kind(random)) {
            case 0:
                mixed.push_back(static_cast<char>(leads[anyLead(random)]));
                break;
            case 1:
                mixed += pairBytes(codes[anyCode(random)]);
                break;
            default:
                mixed.push_back(static_cast<char>(anyByte(random)));
            }
        }
        SCOPED_TRACE(::testing::PrintToString(mixed));
        encodedTextOf(mixed);
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(CodecTest, encode_characterThatWouldPairWithTheRawByteBeforeIt_isRefused)
{
    // Text that no bytes decode to: a raw lead byte put before a character it pairs with.
    const struct {
        QString text;
        QString character;
        int column;
    } cases[] = {
        {raw(0xEE) + "A", "A", 2},                                       // 0xEE41 is a kanji
        {"x" + raw(0x81) + "@", "@", 3},                                 // 0x8140 is a blank
        {raw(0x81) + QString(QChar(0x3000)), QString(QChar(0x3000)), 2}, // 0x81 0x81 is "＝"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const EncodeResult result = encodeCp932(c.text);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure->reason, Cp932Refusal::JoinsRawByte);
        EXPECT_EQ(result.failure->character, c.character);
        EXPECT_EQ(result.failure->column, c.column);
        EXPECT_EQ(utf8ToCp932(c.text.toStdString()), std::nullopt);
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
