#include "core/LineEnds.h"

#include <gtest/gtest.h>
#include <string>

namespace vorpel {
namespace {

TEST(LineEnds, shortTexts)
{
    struct Case {
        std::string text;
        bool allCrLf;
    } cases[] = {
        {"", true},         {"G01 X1", true},   {"a\r\nb\r\n", true},
        {"\r\n", true},     {"a\nb", false},    {"a\rb", false},
        {"a\r", false},     {"\na", false},     {"a\n\r", false},
        {"a\r\r\n", false}, {"a\r\n\n", false}, {std::string("a\0\r\n", 4), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineEndsAreAllCrLf(c.text), c.allCrLf) << testing::PrintToString(c.text);
}

// Long texts are checked many bytes at a time: a stray line end must be seen wherever it falls
// in a block, across block borders and in the tail after the last whole block.
TEST(LineEnds, strayLineEndFoundAtEveryPosition)
{
    std::string clean;
    while (clean.size() < 600)
        clean += "N10 G01 X1.5\r\n";
    ASSERT_TRUE(lineEndsAreAllCrLf(clean));
    for (std::size_t length : {clean.size(), clean.size() - 7, std::size_t{257}, std::size_t{256},
                               std::size_t{129}, std::size_t{64}}) {
        std::string base = clean.substr(0, length);
        if (base.back() == '\r')
            base.back() = 'Z';
        ASSERT_TRUE(lineEndsAreAllCrLf(base));
        for (std::size_t at = 0; at < base.size(); ++at) {
            if (base[at] == '\r' || base[at] == '\n')
                continue;
            for (char stray : {'\r', '\n'}) {
                std::string text = base;
                text[at] = stray;
                EXPECT_FALSE(lineEndsAreAllCrLf(text)) << "length " << length << " at " << at;
            }
        }
    }
}

} // namespace
} // namespace vorpel
