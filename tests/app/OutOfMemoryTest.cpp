// A link file larger than the memory the program can have (a sparse file of many gigabytes):
// the load ends with a message naming the file, and the window is as it was before it.
#include "tests/app/AppHarness.h"

#include <gtest/gtest.h>

namespace vorpel::test {
namespace {

// Larger than any string can hold: the read fails before it allocates anything.
constexpr std::uint64_t kHuge = std::uint64_t{1} << 63;

class OutOfMemoryTest : public ::testing::Test {
protected:
    OutOfMemoryTest()
    {
        harness.tree.write("c/nc/a.lst", "FILE=C:\\NC\\A.NC\r\n");
        harness.tree.write("c/big/huge.lst", "FILE=C:\\NC\\B.NC\r\n");
        harness.system.claimedSizes[harness.hostPath("c/big/huge.lst")] = kHuge;
    }

    // The window after a.lst was loaded: what a failed load must leave as it was.
    TForm1& loaded()
    {
        TForm1& form = harness.start().Form1;
        form.LoadLinkFile("C:\\NC\\A.LST");
        return form;
    }
    void expectAsLoaded(TForm1& form) const
    {
        ASSERT_EQ(harness.dialogs.messages.size(), 1u);
        EXPECT_EQ(harness.dialogs.messages[0].kind, MessageKind::ErrorBox);
        EXPECT_EQ(harness.dialogs.messages[0].text,
                  QStringLiteral("メモリが足りないため C:\\big\\huge.lst を読み込めません。"));
        EXPECT_EQ(form.shownLines(), std::vector<std::string>{"FILE=C:\\NC\\A.NC"});
        EXPECT_EQ(form.linkFileEditText(), "C:\\NC\\A.LST");
        EXPECT_EQ(form.state().DirPath, "C:\\NC");
        EXPECT_EQ(form.state().RecentFiles[0], "C:\\NC\\A.LST");
        EXPECT_EQ(form.state().RecentFiles[1], "");
    }

    AppHarness harness;
};

TEST_F(OutOfMemoryTest, openDialog_showsTheMessageWithTheNameAndKeepsTheWindow)
{
    TForm1& form = loaded();
    form.state().LinkFile = "C:\\NC\\A.LST";
    harness.dialogs.expectFileDialog(
        FileDialogResult{QString::fromStdString(harness.hostPath("c/big/huge.lst")), 1});
    harness.dialogs.expectMessage(DialogButton::Ok);
    form.BitBtn1Click();
    expectAsLoaded(form);
    EXPECT_EQ(form.state().LinkFile, "C:\\NC\\A.LST");
}

TEST_F(OutOfMemoryTest, drop_showsTheMessageWithTheNameAndKeepsTheWindow)
{
    TForm1& form = loaded();
    harness.dialogs.expectMessage(DialogButton::Ok);
    form.WMDropFiles({QString::fromStdString(harness.hostPath("c/big/huge.lst"))});
    expectAsLoaded(form);
    EXPECT_EQ(form.state().LinkFile, "");
}

} // namespace
} // namespace vorpel::test
