// vorpel-batch reads lists and settings files with the windows' reader: a file larger than any
// list or settings file is refused before a byte of it is read, with the message the window
// shows, and the run ends with exit code 2.
#include "tests/batch/BatchFixture.h"

#include <filesystem>

namespace vorpel::test {
namespace {

class BatchReadBoundsTest : public BatchTest {
protected:
    // A file of size bytes that takes no room on the disk: the bound is on the size.
    void sparse(const std::string& relative, std::uintmax_t size) const
    {
        tree.write(relative, "");
        std::filesystem::resize_file(tree.root() / relative, size);
    }
};

TEST_F(BatchReadBoundsTest, listLargerThanAnyList_isRefusedWithTheWindowsMessage)
{
    sparse("c/BIG.LST", (std::uintmax_t{256} << 20) + 1);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", "C:\\BIG.LST"},
          std::vector<std::string>{"join", "C:\\BIG.LST", "C:\\OUT"}}) {
        SCOPED_TRACE(args[0]);
        const BatchResult result = run(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.err,
                  "vorpel-batch: ファイル C:\\BIG.LST は大きすぎて開けません（256 MB まで）\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_FALSE(exists("c/OUT.NC"));
}

TEST_F(BatchReadBoundsTest, settingsFileLargerThanAnySettingsFile_isRefusedWithTheWindowsMessage)
{
    writeList("c/JOB.LST", {"FILE=C:\\A.NC"});
    write("c/A.NC", "a\r\n");
    const std::uintmax_t tooLarge = (std::uintmax_t{16} << 20) + 1;

    // Named with --settings.
    sparse("big.ini", tooLarge);
    const BatchResult named = run({"check", "C:\\JOB.LST", "--settings", host("big.ini")});
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_EQ(named.err,
              "vorpel-batch: ファイル " + host("big.ini")
                  + " は大きすぎて開けません（16 MB まで）\n");

    // The one beside the program: its drives would be missing, so the run does not go on
    // with the defaults.
    sparse("prog/vorpel.INI", tooLarge);
    const BatchResult beside = run({"check", "C:\\JOB.LST"});
    EXPECT_EQ(beside.exitCode, 2);
    EXPECT_EQ(beside.err,
              "vorpel-batch: ファイル " + host("prog/vorpel.INI")
                  + " は大きすぎて開けません（16 MB まで）\n");
    EXPECT_EQ(beside.out, "");
}

} // namespace
} // namespace vorpel::test
