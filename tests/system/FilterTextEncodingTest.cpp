// The fixed filter entries are kept as code page 932 bytes; this checks them against the texts
// the program shows, converted by the system's own code page table.
#include "core/FilterText.h"

#include "system/Cp932Codec.h"

#include <gtest/gtest.h>

#include <string>

namespace vorpel {
namespace {

TEST(FilterTextEncoding, fixedEntriesAreTheShownTextsInCodePage932)
{
    const auto user1 = utf8ToCp932("ﾕｰｻﾞ1");
    const auto user2 = utf8ToCp932("ﾕｰｻﾞ2");
    ASSERT_TRUE(user1 && user2);
    const auto filter = cp932ToUtf8(composeFilterText(*user1, "*.*", *user2, "*.*"));
    ASSERT_TRUE(filter);
    EXPECT_EQ(*filter,
              "ﾘﾝｸﾌｧｲﾙ(*.LST;*.LNK)|*.LST;*.LNK|"
              "テキスト(*.txt)|*.TXT|"
              "ﾕｰｻﾞ1(*.*)|*.*|"
              "ﾕｰｻﾞ2(*.*)|*.*|"
              "すべて表示(*.*)|*.*|"
              "拡張子無し    |");
}

} // namespace
} // namespace vorpel
