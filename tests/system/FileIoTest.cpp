/*
 * Tests reading whole files and replacing them atomically, on a real temporary tree with failures
 * injected into the system calls. Reads by program path go through the fixture's FileNamespace to
 * the host file; readHostFile and writeFileAtomically take the host path directly, plus the
 * program path that their errors carry. Failures must arrive as FileError. Several write tests
 * also list the folder afterwards, so a temporary file left behind fails them.
 */
#include "system/FileIo.h"

#include "core/FileError.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace vorpel {
namespace {

namespace fs = std::filesystem;

using test::modeOf;
using test::namesIn;

class FileIoTest : public ::testing::Test {
protected:
    FileIoTest() : files(drives(), system) {}
    DriveMap drives() const
    {
        DriveMap map;
        map.set('C', tree.root().string());
        return map;
    }

    // The order of these members matters, since they are built from top to bottom: the constructor
    // calls drives(), which asks tree for its root, and hands system to files.
    test::TempTree tree;
    test::FaultySystemCalls system;
    FileNamespace files;
};

TEST_F(FileIoTest, readProgramFile_returnsEveryByteOfTheFileItNames)
{
    // The explicit length keeps what follows the NUL, where a plain literal would end: A, CR, LF,
    // B, NUL, C, 0x95, 0x5C and CR make 9 bytes.
    const std::string bytes("A\r\nB\0C\x95\x5C\r", 9);
    tree.write("NC/Prog.nc", bytes);
    // Letter case and a trailing blank differ from the name on disk, so Prog.nc is found only
    // through the namespace's lookup.
    EXPECT_EQ(readProgramFile(files, "C:\\NC\\PROG.NC "), bytes);

    const std::string large(300000, 'x'); // more than one read
    tree.write("NC/BIG.NC", large);
    EXPECT_EQ(readProgramFile(files, "C:\\NC\\BIG.NC"), large);
}

// A file whose size changed after it was measured, read into a buffer that still holds an
// earlier, longer or shorter, text: the result is the file as it is now, nothing more.
TEST_F(FileIoTest, readProgramFileInto_readsTheWholeFileWhateverItsMeasuredSizeAndTheBuffer)
{
    // Falsifies only the size that statPath reports; the rest of the status and the error code
    // stay real. This imitates a file that grows or shrinks between being measured and being read.
    class MeasuresWrongly : public test::FaultySystemCalls {
    public:
        std::uint64_t measuredSize = 0;
        int statPath(const std::string& path, EntryStatus& out) override
        {
            const int error = FaultySystemCalls::statPath(path, out);
            out.size = measuredSize;
            return error;
        }
    };
    // The text is 200003 bytes long, and the END mark at its tail is missing from any read that
    // stops early.
    const std::string text = std::string(200000, 'n') + "END";
    tree.write("NC/GROWN.NC", text);

    struct Case {
        std::uint64_t measuredSize;
        std::size_t earlierText;
    };
    // The measured size is right, zero, too small (1000 or 65536) or too large (270003), and the
    // buffer starts empty, shorter or longer than the text. With 1000 measured and 500000 held,
    // the read must go on past the measure and still cut off the old tail.
    const Case cases[] = {
        {text.size(), 0}, {text.size(), 500000},     {text.size(), 10},  {0, 0},
        {1000, 500000},   {text.size() + 70000, 10}, {1 << 16, 1 << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.measuredSize << " measured, " << c.earlierText << " bytes held");
        MeasuresWrongly sys;
        sys.measuredSize = c.measuredSize;
        const FileNamespace namespaceOfSys(drives(), sys);
        std::string bytes(c.earlierText, 'e');
        readProgramFileInto(namespaceOfSys, "C:\\NC\\GROWN.NC", bytes);
        // Comparing inside EXPECT_TRUE makes a mismatch print the byte count instead of two texts
        // of some 200000 bytes.
        EXPECT_TRUE(bytes == text) << bytes.size() << " bytes read";
    }
}

TEST_F(FileIoTest, readProgramFile_failures_throwCannotOpenWithProgramPathAndCause)
{
    tree.mkdir("NC/FOLDER.NC");
    tree.write("NC/A.NC", "a");
    // The first three cases fail by themselves: a folder, an absent name, and drive Q:, which the
    // fixture does not map. The last names a file that exists, so its EIO can come only from the
    // injected read error.
    const struct {
        const char* programPath;
        int readError;
        int cause;
    } cases[] = {
        {"C:\\NC\\FOLDER.NC", 0, EISDIR},
        {"C:\\NC\\MISSING.NC", 0, ENOENT},
        {"Q:\\NC\\A.NC", 0, ENOENT},
        {"C:\\NC\\A.NC", EIO, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programPath);
        // Set on each pass because the cases share one system object, and an error left over would
        // reach the next case.
        system.readError = c.readError;
        try {
            readProgramFile(files, c.programPath);
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.messageTemplate(), "ファイル %s は開けません");
            EXPECT_EQ(error.path(), c.programPath);
            EXPECT_EQ(error.cause(), c.cause);
        }
    }
}

// A list or settings file far beyond any real one is refused by its size, before anything is
// read: a sparse file of 300 MB costs no disk and no memory here, and none in the program.
TEST_F(FileIoTest, filesOverTheirBound_areRefusedBeforeTheyAreRead)
{
    tree.write("BIG.LST", "");
    // One byte over the link file bound. The second read uses the same file with kSmallFileLimit,
    // so kLinkFileLimit must not be smaller than that, or the file would no longer exceed both
    // bounds.
    fs::resize_file(tree.root() / "BIG.LST", kLinkFileLimit + 1);
    tree.write("LIMIT.LST", "");
    fs::resize_file(tree.root() / "LIMIT.LST", kSmallFileLimit);
    system.readError = EIO; // a read would fail the other way

    for (const auto& read : {std::function<void()>([&] { readLinkFile(files, "C:\\BIG.LST"); }),
                             std::function<void()>([&] {
                                 readHostFile(system, (tree.root() / "BIG.LST").string(),
                                              "C:\\BIG.LST", kSmallFileLimit);
                             })}) {
        try {
            read();
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_TRUE(error.isTooLarge());
            EXPECT_EQ(error.cause(), EFBIG);
            EXPECT_EQ(error.path(), "C:\\BIG.LST");
            EXPECT_NE(error.messageTemplate().find("%s"), std::string::npos);
            EXPECT_NE(error.messageTemplate().find("MB"), std::string::npos)
                << error.messageTemplate();
        }
    }
    // Exactly at the bound is still read (and fails here only by the injected read error).
    try {
        readHostFile(system, (tree.root() / "LIMIT.LST").string(), "C:\\LIMIT.LST",
                     kSmallFileLimit);
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.cause(), EIO);
    }
}

// Opening a pipe for reading normally waits for a writer. None exists here, so a blocking open
// would hang the test instead of failing it.
TEST_F(FileIoTest, readHostFile_pipe_isRefusedInsteadOfBlocking)
{
    const fs::path fifo = tree.root() / "PIPE.NC";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_THROW(readHostFile(system, fifo.string(), "C:\\PIPE.NC"), FileError);
}

TEST_F(FileIoTest, writeFileAtomically_createsNewFileWithMode0644)
{
    const fs::path target = tree.root() / "NEW.LST";
    writeFileAtomically(system, target.string(), "FILE=A\r\n", "C:\\NEW.LST");
    EXPECT_EQ(tree.read("NEW.LST"), "FILE=A\r\n");
    EXPECT_EQ(modeOf(target), 0644u);
    EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"NEW.LST"});
}

TEST_F(FileIoTest, writeFileAtomically_replacesContentAndKeepsMode)
{
    // The old text is longer than the new one, so writing over it without truncating would leave a
    // visible tail.
    const fs::path target = tree.write("A.LST", "old content that is longer");
    // Differs from the 0644 of a new file, so a replacement that takes the new file's mode is
    // noticed.
    fs::permissions(target, fs::perms(0600));
    writeFileAtomically(system, target.string(), "new", "C:\\A.LST");
    EXPECT_EQ(tree.read("A.LST"), "new");
    EXPECT_EQ(modeOf(target), 0600u);
}

TEST_F(FileIoTest, writeFileAtomically_symbolicLinkStaysAndItsTargetIsReplaced)
{
    tree.write("real/A.LST", "old");
    const fs::path link = tree.root() / "A.LST";
    fs::create_symlink(tree.root() / "real/A.LST", link);
    writeFileAtomically(system, link.string(), "new", "C:\\A.LST");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(tree.read("real/A.LST"), "new");
}

TEST_F(FileIoTest, writeFileAtomically_shortWritesStillWriteEverything)
{
    // With at most 3 bytes taken per call, the 34 bytes below need at least 12 writes, each going
    // on where the last one stopped.
    system.writeChunk = 3;
    const std::string bytes = "FILE=C:\\NC\\A.NC\r\nFILE=C:\\NC\\B.NC\r\n";
    writeFileAtomically(system, (tree.root() / "A.LST").string(), bytes, "C:\\A.LST");
    EXPECT_EQ(tree.read("A.LST"), bytes);
}

TEST_F(FileIoTest, writeFileAtomically_waitsForTheDiskOnlyWhenAsked)
{
    const fs::path target = tree.write("NAME.lst", "old");
    const struct {
        Durability durability;
        int syncs; // the file before the rename, then its folder
    } cases[] = {{Durability::OnDisk, 2}, {Durability::Cached, 0}};
    for (const auto& c : cases) {
        // A new object for each case, so that syncCalls counts this write alone.
        test::FaultySystemCalls counting;
        writeFileAtomically(counting, target.string(), "new", "C:\\NAME.lst", c.durability);
        EXPECT_EQ(counting.syncCalls, c.syncs);
        EXPECT_EQ(tree.read("NAME.lst"), "new");
        EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"NAME.lst"});
        // Puts the old text back, or the next case would find "new" even if its write did nothing.
        tree.write("NAME.lst", "old");
    }
}

TEST_F(FileIoTest, writeFileAtomically_failure_leavesOldFileWholeAndNoTemporary)
{
    struct Case {
        const char* what;
        // Points to the member that holds the error of one system call, so the loop can choose
        // which call fails.
        int test::FaultySystemCalls::*error;
    };
    const Case cases[] = {
        {"write", &test::FaultySystemCalls::writeError},
        {"fsync", &test::FaultySystemCalls::syncError},
        {"close", &test::FaultySystemCalls::closeError},
        {"rename", &test::FaultySystemCalls::renameError},
        {"fchmod", &test::FaultySystemCalls::changeModeError},
    };
    // Written once for all the cases: each one relies on the failure before it having left the
    // file whole.
    const fs::path target = tree.write("A.LST", "the old list");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FaultySystemCalls faulty;
        faulty.*c.error = ENOSPC;
        try {
            // No durability is passed, so the fsync case holds only while the default waits for
            // the disk.
            writeFileAtomically(faulty, target.string(), "the new list", "C:\\A.LST");
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.messageTemplate(), "%s に書き込めません");
            EXPECT_EQ(error.path(), "C:\\A.LST");
            EXPECT_EQ(error.cause(), ENOSPC);
        }
        EXPECT_EQ(tree.read("A.LST"), "the old list");
        EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"A.LST"});
    }
}

TEST_F(FileIoTest, writeFileAtomically_cannotReplaceFolderOrWriteIntoMissingFolder)
{
    tree.write("OUT/keep.nc", "k");
    const struct {
        fs::path target;
        int cause;
    } cases[] = {
        {tree.root() / "OUT", EISDIR},
        {tree.root() / "MISSING/A.LST", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        try {
            writeFileAtomically(system, c.target.string(), "x", "C:\\X");
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.cause(), c.cause);
        }
    }
    // The refused folder keeps its file, and the second listing shows that MISSING was not created
    // and that no temporary file stayed beside OUT.
    EXPECT_EQ(namesIn(tree.root() / "OUT"), std::vector<std::string>{"keep.nc"});
    EXPECT_EQ(namesIn(tree.root()), std::vector<std::string>{"OUT"});
}

} // namespace
} // namespace vorpel
