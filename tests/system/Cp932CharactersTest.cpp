#include "system/Cp932Codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorpel {
namespace {

// The characters iconv writes in the code of another one, with the code and the character that
// code reads back as.
struct OwnCharacterCase {
    char32_t typed;
    unsigned code;
    char32_t own;
};
constexpr OwnCharacterCase kWrittenAsAnother[] = {
    {U'\u301C', 0x8160, U'\uFF5E'}, // 〜 -> ～
    {U'\u2212', 0x817C, U'\uFF0D'}, // − -> －
    {U'\u2014', 0x815C, U'\u2015'}, // — -> ―
    {U'\u2016', 0x8161, U'\u2225'}, // ‖ -> ∥
    {U'\u00A2', 0x8191, U'\uFFE0'}, // ¢ -> ￠
    {U'\u00A3', 0x8192, U'\uFFE1'}, // £ -> ￡
    {U'\u00AC', 0x81CA, U'\uFFE2'}, // ¬ -> ￢
};

std::u16string decoded(const std::string& bytes)
{
    std::u16string text(bytes.size(), u'\0');
    text.resize(decodeCp932Units(bytes, text.data()));
    return text;
}

TEST(Cp932OwnCharacter, charactersWrittenAsAnother_becomeTheCharacterTheirBytesReadAs)
{
    for (const OwnCharacterCase& c : kWrittenAsAnother) {
        SCOPED_TRACE(static_cast<unsigned>(c.typed));
        std::string bytes;
        ASSERT_TRUE(appendCp932(bytes, c.typed));
        EXPECT_EQ(bytes, std::string({static_cast<char>(c.code >> 8), static_cast<char>(c.code)}));
        EXPECT_EQ(decoded(bytes), std::u16string(1, static_cast<char16_t>(c.own)));
        EXPECT_EQ(cp932OwnCharacter(c.typed), c.own);
        // The code page's own character stays, and is written with the same bytes.
        EXPECT_EQ(cp932OwnCharacter(c.own), c.own);
        std::string ownBytes;
        ASSERT_TRUE(appendCp932(ownBytes, c.own));
        EXPECT_EQ(ownBytes, bytes);
    }
}

TEST(Cp932OwnCharacter, everyOtherCharacterOfThePlane_staysItself)
{
    // Characters the code page cannot hold, "¥" and "‾" (refused, never turned into "\" and
    // "~"), raw bytes and both codes of a duplicated character all stay as they are.
    std::vector<char32_t> changed;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (cp932OwnCharacter(c) != c)
            changed.push_back(c);
    }
    std::vector<char32_t> expected;
    for (const OwnCharacterCase& c : kWrittenAsAnother)
        expected.push_back(c.typed);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(cp932OwnCharacter(U'\u00A5'), U'\u00A5');
    EXPECT_EQ(cp932OwnCharacter(U'\U0001F600'), U'\U0001F600');
}

TEST(Cp932PairRule, splitsBytesAsTheDecoderDoes)
{
    // Every lead byte before every byte: one unit for a pair the rule allows, two otherwise.
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!cp932::isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
            const bool pair = cp932::charLength(data, 2, 0, &cp932PairRule()) == 2;
            ASSERT_EQ(decoded(bytes).size(), pair ? 1u : 2u) << std::hex << lead << " " << trail;
            ASSERT_EQ(
                cp932FormsPair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)),
                pair);
        }
    }
}

} // namespace
} // namespace vorpel
