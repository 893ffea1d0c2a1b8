/*
 * Checks that a transfer to a removable volume is still found after the volume turns up at another
 * mount point and device number. The fixture makes a temporary tree and a mount table for each
 * day. A copy's result is turned into a record with the first day's table, stored, then searched
 * for with the second day's table. What both days share is the volume's UUID and the path inside
 * the volume.
 */
#include "system/CopyEngine.h"
#include "system/SystemCalls.h"
#include "system/TransferHistory.h"
#include "system/TransferRecording.h"
#include "tests/support/TableVolumes.h"
#include "tests/support/TempTree.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

// A stick holding the folder M3, mounted at usb one day and at usb1 the next (a folder of the
// test's tree each, so that their paths resolve), on another device number each day.
class StickRecordingTest : public ::testing::Test {
protected:
    StickRecordingTest()
    {
        tree.mkdir("usb/M3");
        tree.mkdir("usb1/M3");
        tree.write("usb/OUT.NC", "joined\r\n");
        // Without the canonical form, a symlink in the temporary path would keep resolved paths
        // from matching the mount points below.
        root = std::filesystem::canonical(tree.root()).string();
    }

    TableVolumes mountedAt(const std::string& mountPoint, unsigned minor) const
    {
        // The minor goes into both the mount line and the UUID list, which are joined by device
        // number: 17 gives 8:17 in each.
        return TableVolumes("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                            "41 21 8:"
                                + std::to_string(minor) + " / " + root + "/" + mountPoint
                                + " rw - vfat /dev/sdb1 rw\n",
                            {{8, 1, "system"}, {8, minor, "1234-ABCD"}});
    }

    TempTree tree;
    std::string root;
    TransferOrigin origin{"vorpel", "C:\\JOB.LST", "/nc/job.lst", ""};
};

TEST_F(StickRecordingTest, aCopyRecordsWhatItsFolderAndTargetsAre_andIsFoundOnTheStickTheNextDay)
{
    CopyReport copied;
    copied.files.push_back(
        CopiedFile{"C:\\NC\\O1.NC", "/nc/o1.nc", root + "/usb/M3/o1.nc", 4, {}, "digest"});
    const TableVolumes today = mountedAt("usb", 17);
    const TransferRecord record =
        copyTransferRecord(origin, "E:\\M3", root + "/usb/M3", copied, &today);

    EXPECT_EQ(record.destinationIdentity, (PathIdentity{"uuid:1234-ABCD", "/M3"}));
    ASSERT_EQ(record.files.size(), 1u);
    EXPECT_EQ(record.files[0].targetIdentity, (PathIdentity{"uuid:1234-ABCD", "/M3/o1.nc"}));

    TransferHistory history(HistoryPlace{(tree.root() / "history.sqlite3").string()});
    history.add(record);
    PosixSystemCalls sys;
    const VolumeMap nextDay(mountedAt("usb1", 33), sys);
    HistoryFilter filter;
    filter.destinationHost = root + "/usb1/M3";
    filter.destinationIdentity = nextDay.identityOf(filter.destinationHost);
    // The record was stored under usb/M3 and the filter asks for usb1/M3, so the host paths differ
    // and the hit has to come from the identity.
    EXPECT_EQ(history.transfers(filter, false).size(), 1u);
    const std::optional<RecordedFile> last = history.lastSentTo(
        root + "/usb1/M3/o1.nc", childIdentity(*filter.destinationIdentity, "o1.nc"));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->sha256, "digest");
}

TEST_F(StickRecordingTest, aJoinRecordsWhatItsOutputIs)
{
    const TableVolumes today = mountedAt("usb", 17);
    const TransferRecord record =
        joinTransferRecord(origin, "E:\\OUT.NC", root + "/usb/OUT.NC", "digest", {}, &today);
    // A join is identified by its output file, whereas a copy is identified by its destination
    // folder.
    EXPECT_EQ(record.destinationIdentity, (PathIdentity{"uuid:1234-ABCD", "/OUT.NC"}));
}

} // namespace
} // namespace vorpel::test
