// Both faces put drive C: in the home folder homeFolder() gives, without Qt; it must be the one
// Qt's dialogs start in (tests/platform/HomeFolderAgreesWithQtTest compares them).
#include "system/HomeFolder.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

TEST(HomeFolderTest, homeFolderFrom_takesHomeOrTheRootAndCleansIt)
{
    const struct {
        const char* home;
        std::string folder;
    } cases[] = {
        {nullptr, "/"},
        {"", "/"},
        {"/", "/"},
        {"/home/u", "/home/u"},
        {"/home/u/", "/home/u"},
        {"//home//u//", "/home/u"},
        {"/home/./u/.", "/home/u"},
        {"/home/x/../u", "/home/u"},
        {"/..", "/.."},
        {"relative/a/", "relative/a"},
        {".", "."},
        {"/home/工程", "/home/工程"},
        {"\xEF\xBB\xBF/x", "/x"}, // read as UTF-8, as Qt reads it
        {"/h\xE6\x97", "/h\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeFolderFrom(c.home), c.folder) << (c.home ? c.home : "(unset)");
}

} // namespace
} // namespace vorpel
