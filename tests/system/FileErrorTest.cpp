#include "core/FileError.h"
#include "system/FileErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace vorpel {
namespace {

// Each factory's error: its kind, what the predicates answer, and the text the user reads. The
// kind is the factory's, whatever the cause: a write failing with EFBIG (a 4 GiB file on a
// FAT32 stick) is a failed write, never a file too large to read.
TEST(FileErrorTest, eachFactory_setsItsKindAndMessageWhateverTheCause)
{
    struct Case {
        const char* name;
        FileError error;
        FileError::Kind kind;
        bool tooLarge;
        bool outOfMemory;
        bool missing;
        int cause;
        std::string message;
    };
    const Case cases[] = {
        {"open, missing", FileError::cannotOpen("C:\\NC\\A.NC", ENOENT),
         FileError::Kind::CannotOpen, false, false, true, ENOENT,
         "ファイル C:\\NC\\A.NC は開けません"},
        {"open, refused", FileError::cannotOpen("C:\\NC\\A.NC", EACCES),
         FileError::Kind::CannotOpen, false, false, false, EACCES,
         "ファイル C:\\NC\\A.NC は開けません"},
        {"open, EFBIG from the system", FileError::cannotOpen("C:\\NC\\A.NC", EFBIG),
         FileError::Kind::CannotOpen, false, false, false, EFBIG,
         "ファイル C:\\NC\\A.NC は開けません"},
        {"write, EFBIG", FileError::cannotWrite("D:\\NC\\BIG.NC", EFBIG),
         FileError::Kind::CannotWrite, false, false, false, EFBIG,
         "D:\\NC\\BIG.NC に書き込めません"},
        {"write, ENOMEM", FileError::cannotWrite("D:\\NC\\BIG.NC", ENOMEM),
         FileError::Kind::CannotWrite, false, false, false, ENOMEM,
         "D:\\NC\\BIG.NC に書き込めません"},
        {"write, ENOENT", FileError::cannotWrite("D:\\NC\\BIG.NC", ENOENT),
         FileError::Kind::CannotWrite, false, false, false, ENOENT,
         "D:\\NC\\BIG.NC に書き込めません"},
        {"too large to read", FileError::tooLarge("C:\\JOB.LST", "64 MB"),
         FileError::Kind::TooLarge, true, false, false, EFBIG,
         "ファイル C:\\JOB.LST は大きすぎて開けません（64 MB まで）"},
        {"out of memory", FileError::outOfMemory("C:\\JOB.LST"), FileError::Kind::OutOfMemory,
         false, true, false, ENOMEM, "メモリが足りないため C:\\JOB.LST を読み込めません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.isTooLarge(), c.tooLarge);
        EXPECT_EQ(c.error.isOutOfMemory(), c.outOfMemory);
        EXPECT_EQ(c.error.isMissing(), c.missing);
        EXPECT_EQ(c.error.cause(), c.cause);
        EXPECT_EQ(fileErrorMessage(c.error), c.message);
    }
}

} // namespace
} // namespace vorpel
