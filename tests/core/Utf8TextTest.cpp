#include "core/Utf8Text.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(Utf8TextTest, decodedUtf8_keepsValidTextAndReplacesEachUnreadableByte)
{
    const std::string r = kReplacement;
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"plain ASCII\x7F", "plain ASCII\x7F"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"日本 ｺﾋﾟｰ \xF0\x9F\x98\x80 \xEF\xBF\xBF", "日本 ｺﾋﾟｰ \xF0\x9F\x98\x80 \xEF\xBF\xBF"},
        {"\xEF\xBB\xBF"
         "abc",
         "abc"},                                // a leading mark names the encoding
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},     // elsewhere it is a character
        {"\x80", r},                            // a lone continuation byte
        {"\xC3(", r + "("},                     // a lead byte without its trail
        {"\xE6\x97", r + r},                    // cut off: one for each byte
        {"\xE6\x97\xE6\x97\xA5", r + r + "日"}, // the next character still read
        {"\xF0\x9F\x98", r + r + r},
        {"\xC0\xAF", r + r},                 // overlong
        {"\xE0\x80\xAF", r + r + r},         // overlong
        {"\xED\xA0\x80", r + r + r},         // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // above U+10FFFF
        {"\xF5\x80", r + r},
        {"\xFE\xFF", r + r},
        {"EUC \xC9\xD4", "EUC " + r + r},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodedUtf8(c.bytes), c.text) << c.bytes;
}

TEST(Utf8TextTest, nextUtf8_readsOneCodePointAndLeavesTheIndexOnFailure)
{
    const std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\xE6\x97";
    std::size_t i = 0;
    EXPECT_EQ(nextUtf8(text, i), U'a');
    EXPECT_EQ(nextUtf8(text, i), U'é');
    EXPECT_EQ(nextUtf8(text, i), U'日');
    EXPECT_EQ(nextUtf8(text, i), U'\U0001F600');
    EXPECT_EQ(i, 10u);
    EXPECT_EQ(nextUtf8(text, i), std::nullopt);
    EXPECT_EQ(i, 10u);
}

} // namespace
} // namespace vorpel
