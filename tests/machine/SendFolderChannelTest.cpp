// The folder channel: a share or stick that holds a program whole or not at all.
#include "machine/ChannelFactory.h"
#include "machine/FolderChannel.h"

#include "system/DriveMap.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorpel {
namespace {

using test::namesIn;
using test::TempTree;

// Sets up a real folder in a temporary tree and a channel onto it. share is made from tree, and
// the channel from sys and share, so the members must keep this order.
class SendFolderChannelTest : public ::testing::Test {
protected:
    SendFolderChannelTest() : share(tree.mkdir("share")), channel(sys, share.string()) {}

    TempTree tree;
    PosixSystemCalls sys;
    std::filesystem::path share;
    FolderChannel channel;
};

// Breaks off a put over an existing program. The old bytes must survive whole, and the folder must
// list that one name and nothing else.
TEST_F(SendFolderChannelTest, stoppedPut_leavesTheOldProgramWholeAndNoTemporary)
{
    tree.write("share/O1000.NC", "old program");
    const std::string program(300 * 1024, 'X');
    int calls = 0;

    // Goes on at the first report and stops at the second, so the 300 KiB text must be large
    // enough to be reported more than once.
    const ChannelStatus put =
        channel.put("O1000.NC", program, [&](std::uint64_t) { return ++calls < 2; });

    // A status with a value is an error and an empty one means success; checked before the kind is
    // read.
    ASSERT_TRUE(put.has_value());
    EXPECT_EQ(put->kind, ChannelErrorKind::Stopped);
    EXPECT_EQ(tree.read("share/O1000.NC"), "old program");
    EXPECT_EQ(namesIn(share), std::vector<std::string>{"O1000.NC"});
}

TEST_F(SendFolderChannelTest, listing_namesTheProgramsOnlyAndGetReadsThemBack)
{
    tree.write("share/O1000.NC", "one");
    // Neither this leftover nor the SUB folder may show up in the listing.
    tree.write("share/.O2000.NC.tmp", "a temporary left behind");
    tree.mkdir("share/SUB");
    ASSERT_FALSE(channel.open().has_value());

    std::vector<std::string> names;
    ASSERT_FALSE(channel.listNames(names).has_value());
    EXPECT_EQ(names, std::vector<std::string>{"O1000.NC"});

    ASSERT_FALSE(channel.put("O3000.NC", "three", {}).has_value());
    std::string bytes;
    ASSERT_FALSE(channel.get("O3000.NC", bytes, {}).has_value());
    EXPECT_EQ(bytes, "three");
    EXPECT_EQ(channel.destinationOf("O3000.NC"), share.string() + "/O3000.NC");
    EXPECT_EQ(channel.get("O9999.NC", bytes, {})->kind, ChannelErrorKind::NotFound);
}

// A name must stay directly within the folder. Others are refused as a Local error, not as a lost
// connection.
TEST_F(SendFolderChannelTest, nameThatLeavesTheFolder_isRefusedAndNothingIsWritten)
{
    for (const std::string name : {"../escape.NC", "SUB/O1.NC", "..", ""}) {
        SCOPED_TRACE(name);
        const ChannelStatus put = channel.put(name, "x", {});
        ASSERT_TRUE(put.has_value());
        EXPECT_EQ(put->kind, ChannelErrorKind::Local);
    }
    EXPECT_TRUE(namesIn(share).empty());
    // Looks one level up as well, where "../escape.NC" would have landed.
    EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"share"});
}

TEST_F(SendFolderChannelTest, missingShare_isALostConnectionFromOpenAndFromTheFactory)
{
    // Making the channel on a missing folder reports nothing yet; the error comes from open.
    FolderChannel unplugged(sys, (tree.root() / "stick").string());
    const ChannelStatus opened = unplugged.open();
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->kind, ChannelErrorKind::Connect);

    FileNamespace files(DriveMap::defaults(tree.root().string()), sys);
    MachineProfile profile;
    profile.name = "STICK";
    profile.channel = MachineChannelKind::Folder;
    struct Case {
        std::string folder;
        bool made;
    };
    // The folder may be given as a program path or as a host path, and both lead to the same
    // share. C:\stick maps to a folder that was never made, so the factory returns null and fills
    // in error.
    for (const Case& c :
         {Case{"C:\\share", true}, Case{share.string(), true}, Case{"C:\\stick", false}}) {
        SCOPED_TRACE(c.folder);
        profile.folder = c.folder;
        ChannelError error;
        const auto made = makeChannel(profile, files, {}, error);
        EXPECT_EQ(made != nullptr, c.made);
        if (made) {
            EXPECT_EQ(made->destination(), share.string());
        } else {
            EXPECT_EQ(error.kind, ChannelErrorKind::Connect);
        }
    }
}

} // namespace
} // namespace vorpel
