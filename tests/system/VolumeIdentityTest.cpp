/*
 * Checks how mount table text and a list of volume UUIDs turn a path into a file system's identity
 * and the path inside it. Fixed tables drive the path lookups, one test calls the parser alone,
 * and the last reads the running machine's own table, so it can compare results only with each
 * other and not with set values.
 */
#include "system/VolumeIdentity.h"
#include "system/SystemCalls.h"
#include "tests/support/TableVolumes.h"

#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

// The office machine: the system disk, a tmpfs, a stick and a bind mount of a folder of the
// system disk (the shop's jobs shown under /srv).
const char* const kToday =
    "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 21 0:40 / /tmp rw,nosuid - tmpfs tmpfs rw\n"
    "41 21 8:17 / /media/user/USB rw,nosuid shared:40 - vfat /dev/sdb1 rw\n"
    "42 21 8:1 /home/ann/jobs /srv/jobs rw,relatime - ext4 /dev/sda1 rw\n"
    "43 21 8:1 /home/ann/my\\040jobs /srv/my\\040jobs rw - ext4 /dev/sda1 rw\n";

// The next day: the same stick at another mount point and on another device number, another
// stick where the first one was.
const char* const kNextDay = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "44 21 8:33 / /media/user/USB1 rw,nosuid - vfat /dev/sdc1 rw\n"
                             "45 21 8:17 / /media/user/USB rw,nosuid - vfat /dev/sdb1 rw\n";

// The tmpfs on 0:40 has no entry here, which is what makes its identity fall back to the device
// number.
const std::vector<VolumeUuid> kUuids = {
    {8, 1, "0f1e2d3c-system"}, {8, 17, "1234-ABCD"}, {8, 33, "1234-ABCD"}};
// 1234-ABCD is now on 8:33 and 8:17 belongs to 9999-0000, so an identity built on device numbers
// would take one stick for the other.
const std::vector<VolumeUuid> kNextDayUuids = {
    {8, 1, "0f1e2d3c-system"}, {8, 33, "1234-ABCD"}, {8, 17, "9999-0000"}};

TEST(VolumeIdentityTest, eachPath_isItsFileSystemAndThePathInsideIt)
{
    PosixSystemCalls sys;
    const VolumeMap today(TableVolumes(kToday, kUuids), sys);
    const VolumeMap nextDay(TableVolumes(kNextDay, kNextDayUuids), sys);
    struct Case {
        const char* name;
        // Held by reference, so the maps have to outlive the cases.
        const VolumeMap& map;
        const char* path;
        PathIdentity expected;
    };
    // The deepest mount point above the path decides, and the rest of the path is put after that
    // mount's root: /srv/jobs/m3 lies under /srv/jobs, leaving /m3, which after /home/ann/jobs
    // gives /home/ann/jobs/m3. A mount point matches whole path components only, so
    // /media/user/USB2 is not under /media/user/USB and falls to the system disk.
    const Case cases[] = {
        {"a folder of the system disk",
         today,
         "/home/ann/jobs/m3",
         {"uuid:0f1e2d3c-system", "/home/ann/jobs/m3"}},
        {"the same folder through its bind mount",
         today,
         "/srv/jobs/m3",
         {"uuid:0f1e2d3c-system", "/home/ann/jobs/m3"}},
        {"a bind mount whose paths hold a blank",
         today,
         "/srv/my jobs/a.nc",
         {"uuid:0f1e2d3c-system", "/home/ann/my jobs/a.nc"}},
        {"the root of the system disk", today, "/", {"uuid:0f1e2d3c-system", "/"}},
        {"a stick's folder", today, "/media/user/USB/M3", {"uuid:1234-ABCD", "/M3"}},
        {"the stick's own root", today, "/media/user/USB", {"uuid:1234-ABCD", "/"}},
        {"the stick mounted elsewhere the next day",
         nextDay,
         "/media/user/USB1/M3",
         {"uuid:1234-ABCD", "/M3"}},
        {"another stick where the first was",
         nextDay,
         "/media/user/USB/M3",
         {"uuid:9999-0000", "/M3"}},
        {"a file system with no UUID: its device", today, "/tmp/m3", {"dev:0:40", "/m3"}},
        {"a name that only begins like a mount point",
         today,
         "/media/user/USB2/M3",
         {"uuid:0f1e2d3c-system", "/media/user/USB2/M3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.map.identityOfRealPath(c.path), c.expected);
    }
}

TEST(VolumeIdentityTest, aLaterMountAtTheSamePlace_coversTheEarlierOne)
{
    PosixSystemCalls sys;
    // Both mounts are at /mnt, so depth can't choose between them; mount 51 has 50 as its parent
    // and lies on top of it. The UUID list is empty, hence the dev: form.
    const VolumeMap map(TableVolumes("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                     "50 21 8:17 / /mnt rw - vfat /dev/sdb1 rw\n"
                                     "51 50 8:33 / /mnt rw - vfat /dev/sdc1 rw\n",
                                     {}),
                        sys);
    EXPECT_EQ(map.identityOfRealPath("/mnt/a"), (PathIdentity{"dev:8:33", "/a"}));
}

TEST(VolumeIdentityTest, aPathOnNoMount_orAnUnreadableTable_hasNoIdentity)
{
    PosixSystemCalls sys;
    EXPECT_EQ(VolumeMap(TableVolumes("", {}), sys).identityOfRealPath("/m3"), std::nullopt);
    // The /tmp mount doesn't cover /m3, and the line for / would, but its device x:y is no pair of
    // numbers, so the line must not count. A malformed line costs only itself an entry, not the
    // process a crash.
    EXPECT_EQ(VolumeMap(TableVolumes("30 21 0:40 / /tmp rw - tmpfs tmpfs rw\n"
                                     "garbage\n"
                                     "31 21 x:y / / rw - ext4 /dev/sda1 rw\n",
                                     {}),
                        sys)
                  .identityOfRealPath("/m3"),
              std::nullopt);
    // Unlike identityOfRealPath, identityOf needs a path that can be resolved; a missing folder
    // gives no identity even though the machine's root mount would cover its text.
    EXPECT_EQ(VolumeMap(SystemVolumeSource(), sys).identityOf("/no/such/folder/at/all"),
              std::nullopt);
}

TEST(VolumeIdentityTest, mountInfo_undoesTheKernelsEscapes)
{
    // The kernel writes such characters as a backslash and three octal digits: \134 is a
    // backslash, \011 a tab and \012 a newline. The doubled backslashes are C++ escapes, so the
    // parser sees single ones.
    const std::vector<MountEntry> mounts =
        parseMountInfo("60 21 0:50 /a\\134b /mnt/tab\\011and\\012line rw - tmpfs t rw\n");
    ASSERT_EQ(mounts.size(), 1u);
    EXPECT_EQ(mounts[0].major, 0u);
    EXPECT_EQ(mounts[0].minor, 50u);
    EXPECT_EQ(mounts[0].root, "/a\\b");
    EXPECT_EQ(mounts[0].mountPoint, "/mnt/tab\tand\nline");
}

TEST(VolumeIdentityTest, thisMachinesOwnTable_givesAFolderAndItsRealPathOneIdentity)
{
    PosixSystemCalls sys;
    const VolumeMap map(SystemVolumeSource(), sys);
    const std::optional<PathIdentity> tmp = map.identityOf("/tmp");
    ASSERT_TRUE(tmp.has_value());
    EXPECT_FALSE(tmp->volume.empty());
    EXPECT_EQ(map.identityOf("/tmp/../tmp/."), tmp);
    // If /tmp is a mount of its own, its inside path is "/" and the child must be "/a.nc", not
    // "//a.nc"; if it is a plain folder of the root file system, "/tmp" gives "/tmp/a.nc".
    EXPECT_EQ(childIdentity(*tmp, "a.nc").inside,
              (tmp->inside == "/" ? "" : tmp->inside) + "/a.nc");
}

} // namespace
} // namespace vorpel::test
