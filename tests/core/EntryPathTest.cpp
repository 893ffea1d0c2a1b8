#include "core/EntryPath.h"

#include "core/Cp932Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorpel {
namespace {

// Double-byte characters whose trail byte is 0x5C ("\") or a small letter.
const std::string hyo = "\x95\x5C"; // 表
const std::string so = "\x83\x5C";  // ソ
const std::string smallTrail = "\x83\x61";

struct LineCase {
    std::string line;
    std::string open; // what EntryPath gives in the open variant
    std::string scan; // ... and in the scan variant
};

TEST(EntryPath, givesEachVariantsPathForEveryKindOfLine)
{
    const LineCase cases[] = {
        // Plain entries; letter case, comments, blanks.
        {"FILE=C:\\NC\\O1000.NC", "C:\\NC\\O1000.NC", "C:\\NC\\O1000.NC"},
        {"file=c:\\nc\\o1000.nc ;first", "C:\\NC\\O1000.NC", "C:\\NC\\O1000.NC "},
        {"FILE = C:\\NC\\O1000.NC", "", ""},
        {"N10 FILE=C:\\A.NC", "N10C:\\A.NC", "N10 C:\\A.NC"},
        {";FILE=D:\\A.NC", "", ""},
        {"FILE=D:\\A.NC;B/*Z", "D:\\A.NC;B", "D:\\A.NC;B"},
        {"FILE=D:\\A.NC/*B;Z", "D:\\A.NC", "D:\\A.NC"},
        {"FILE=C:\\A.NC ;D:\\REL\\O9500", "C:\\A.NC", "C:\\A.NC "},
        {"FILE=C:\\A FILE=B.NC", "C:\\AB.NC", "C:\\A B.NC"},
        {"FILE=file=X", "X", "X"},
        {"", "", ""},
        // Special entries through the sub-program table.
        {"FILE=D:\\NC\\REL\\O9500", "D:\\NC\\TW\\O9500.NC0", "D:\\NC\\TW\\O9500.NC0"},
        {"FILE=D:\\NC\\REL\\O 9500", "D:\\NC\\TW\\O9500.NC0", "D:\\NC\\TW\\O9500.NC0"},
        {"FILE=D:\\NC\\REL\\E9001.NC1", "D:\\NC\\JK\\O9001.NC1", "D:\\NC\\JK\\O9001.NC1"},
        {"FILE=D:\\NC\\REL\\N9001", "D:\\NC\\JK\\O9001.NC0", "D:\\NC\\JK\\O9001.NC0"},
        {"FILE=D:\\NC\\REL\\O9012", "D:\\NC\\Jk\\O9012.NC0", "D:\\NC\\Jk\\O9012.NC0"},
        {"FILE=D:\\NC\\REL\\O1234", "", ""},
        {"FILE=D:\\NC\\REL\\O950", "", ""},
        {"FILE=D:\\NC\\REL\\O9500.", "D:\\NC\\TW\\O9500.", "D:\\NC\\TW\\O9500."},
        {"FILE=D:\\NC.V2\\REL\\O9500", "D:\\NC.V2\\TW\\O9500.NC0", "D:\\NC.V2\\TW\\O9500.NC0"},
        {"FILE=D:\\PREL\\REL\\O9500", "D:\\PTW\\TW\\O9500.NC0", "D:\\PTW\\TW\\O9500.NC0"},
        {"FILE=D:\\NEC_PC\\SUB2A.NC", "D:\\NEC_PC\\SUB2A.NC", "D:\\NEC_PC\\SUB2A.NC"},
        {"FILE=D:\\NEC_PC\\SUB1", "D:\\NEC_PC\\SUB1.NC0", "D:\\NEC_PC\\SUB1.NC0"},
        {"FILE=D:\\NEC_PC\\A.NC", "", ""},
        {"FILE=D:\\REL\\O9500 ;x", "D:\\TW\\O9500.NC0", "D:\\TW\\O9500.NC0"},
        {"FILE=D:\\REL\\O9500.NC\t", "D:\\TW\\O9500.NC", "D:\\TW\\O9500.NC\t"},
        // Only the open variant reads "\rel\" in small letters as special...
        {"file=d:\\nc\\rel\\o9500", "D:\\NC\\TW\\O9500.NC0", "D:\\NC\\REL\\O9500"},
        {"FILE=D:\\NC\\REL\\o9500", "D:\\NC\\TW\\O9500.NC0", "D:\\NC\\TW\\O9500.NC0"},
        // ...and only the scan takes a line without the keyword (the opener skips it).
        {"D:\\NC\\REL\\O9500", "D:\\NC\\TW\\O9500.NC0", "D:\\NC\\TW\\O9500.NC0"},
        // Double-byte characters: a 0x5C trail byte is no "\", a small-letter trail byte stays.
        {"FILE=D:\\" + hyo + "\\REL\\O9500", "D:\\" + hyo + "\\TW\\O9500.NC0",
         "D:\\" + hyo + "\\TW\\O9500.NC0"},
        {"FILE=D:\\" + hyo + "REL\\O9500", "D:\\" + hyo + "REL\\O9500",
         "D:\\" + hyo + "REL\\O9500"},
        {"FILE=D:\\NC\\" + so + "\\REL\\N9001", "D:\\NC\\" + so + "\\JK\\O9001.NC0",
         "D:\\NC\\" + so + "\\JK\\O9001.NC0"},
        {"FILE=D:\\REL\\" + so + "E9001", "", ""},
        {"FILE=C:\\NC\\" + smallTrail + ".nc", "C:\\NC\\" + smallTrail + ".NC",
         "C:\\NC\\" + smallTrail + ".NC"},
        {"file=c:\\\x82\x8E\x82\x83\\a.nc", "C:\\\x82\x6D\x82\x62\\A.NC",
         "C:\\\x82\x6D\x82\x62\\A.NC"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(EntryPath(c.line, EntryVariant::Open), c.open) << "open: " << c.line;
        EXPECT_EQ(EntryPath(c.line, EntryVariant::Scan), c.scan) << "scan: " << c.line;
    }
}

TEST(EntryPathAsListed, keepsTheListsSpellingOfTheBytesThePathIsLookedUpBy)
{
    const struct {
        std::string line;
        EntryVariant variant;
        std::string path;
        std::string listed;
    } cases[] = {
        {"file=c:\\nc\\o1000.nc ;first", EntryVariant::Scan, "C:\\NC\\O1000.NC ",
         "c:\\nc\\o1000.nc "},
        {"file=c:\\nc\\o1000.nc ;first", EntryVariant::Open, "C:\\NC\\O1000.NC",
         "c:\\nc\\o1000.nc"},
        {"n10 File=c:\\a.nc", EntryVariant::Scan, "N10 C:\\A.NC", "n10 c:\\a.nc"},
        {"n10 File=c:\\a b.nc", EntryVariant::Open, "N10C:\\AB.NC", "n10c:\\ab.nc"},
        // Every keyword in any case goes; a keyword made by the removal stays in both.
        {"FILE=c:\\a fIlE=b.nc", EntryVariant::Scan, "C:\\A B.NC", "c:\\a b.nc"},
        {"file=File=x", EntryVariant::Scan, "X", "x"},
        {"fFILE=ILE=x", EntryVariant::Scan, "FILE=X", "fILE=x"},
        {"FILE=d:\\a.nc;b/*z", EntryVariant::Scan, "D:\\A.NC;B", "d:\\a.nc;b"},
        // A small-letter trail byte is no letter: neither spelling changes it.
        {"FILE=C:\\NC\\" + smallTrail + "b.nc", EntryVariant::Scan,
         "C:\\NC\\" + smallTrail + "B.NC", "C:\\NC\\" + smallTrail + "b.nc"},
        // A "FILE=" whose F is a trail byte is no keyword in either spelling.
        {"FILE=C:\\\x83"
         "FILE=a",
         EntryVariant::Scan,
         "C:\\\x83"
         "FILE=A",
         "C:\\\x83"
         "FILE=a"},
        // Full-width small letters are upper-cased for the lookup only.
        {"file=c:\\\x82\x8E\x82\x83\\a.nc", EntryVariant::Scan, "C:\\\x82\x6D\x82\x62\\A.NC",
         "c:\\\x82\x8E\x82\x83\\a.nc"},
        // The letters of an escape sequence in their own case.
        {"FILE=C:\\e\x1b[31mx.nc", EntryVariant::Scan, "C:\\E\x1b[31MX.NC", "C:\\e\x1b[31mx.nc"},
        // A special entry's path comes from the table: the list spells no other.
        {"FILE=D:\\NC\\REL\\o9500", EntryVariant::Scan, "D:\\NC\\TW\\O9500.NC0",
         "D:\\NC\\TW\\O9500.NC0"},
        {"file=d:\\nc\\rel\\o9500", EntryVariant::Open, "D:\\NC\\TW\\O9500.NC0",
         "D:\\NC\\TW\\O9500.NC0"},
        {"file=d:\\nc\\rel\\o9500", EntryVariant::Scan, "D:\\NC\\REL\\O9500", "d:\\nc\\rel\\o9500"},
        {";file=d:\\a.nc", EntryVariant::Scan, "", ""},
    };
    for (const auto& c : cases) {
        const EntryPaths paths = EntryPathAsListed(c.line, c.variant);
        EXPECT_EQ(paths.path, c.path) << c.line;
        EXPECT_EQ(paths.listed, c.listed) << c.line;
        EXPECT_EQ(paths.path, EntryPath(c.line, c.variant)) << c.line;
    }
}

TEST(ResolveSpecialPath, resolvesUpperCasedEntryPartsThroughTheTable)
{
    const struct {
        std::string entry;
        std::string path;
    } cases[] = {
        {"FILE=D:\\NC\\REL\\E9500.NC", "D:\\NC\\TW\\O9500.NC"},
        {"D:\\REL\\DRSS1X", "D:\\Jk\\DRSS1X.NC0"},
        {"D:\\REL\\SUB3", "D:\\JK\\SUB3.NC0"},
        {"D:\\REL\\SUB", ""},
        {"D:\\REL:O9500", "D:\\TW:O9500.NC0"},
        {"D:\\REL\\O9500\tX", "D:\\TW\\O9500\tX.NC0"},
        {"FILE=", ""},
        {"", ""},
        // The input is expected in capitals: keys and texts are compared exactly.
        {"D:\\REL\\o9500", ""},
        {"file=D:\\REL\\O9500", "file=D:\\TW\\O9500.NC0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSpecialPath(c.entry), c.path) << c.entry;
}

// A heap copy of exactly the line's bytes, with no terminating NUL behind it, so that a read past
// the end is a read outside the allocation (caught by the address sanitizer).
class ExactBuffer {
public:
    explicit ExactBuffer(std::string_view text)
        : bytes_(std::make_unique<char[]>(text.size())), size_(text.size())
    {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

TEST(EntryPath, loneLeadByteAtTheEnd_isKeptAndNeverReadPast)
{
    const LineCase cases[] = {
        {"FILE=C:\\A\x95", "C:\\A\x95", "C:\\A\x95"},
        {"FILE=\x95", "\x95", "\x95"},
        {"\x95", "", ""},
        {";\x95", "", ""},
        {"FILE=D:\\REL\\O9500\x95", "D:\\TW\\O9500\x95.NC0", "D:\\TW\\O9500\x95.NC0"},
        {"FILE=D:\\REL\\O9500\\\x95", "", ""},
    };
    for (const LineCase& c : cases) {
        const ExactBuffer line(c.line);
        EXPECT_EQ(EntryPath(line.view(), EntryVariant::Open), c.open) << c.line;
        EXPECT_EQ(EntryPath(line.view(), EntryVariant::Scan), c.scan) << c.line;
        ExactBuffer upper(cp932::upperCase(c.line));
        ResolveSpecialPath(upper.view());
    }
}

TEST(EntryPath, linesOfOnlyTheKeyword_nameNoFile)
{
    for (const char* line : {"FILE=", "file=", "FILE=FILE=", "FILE=;c", "FILE=/*c"}) {
        EXPECT_EQ(EntryPath(line, EntryVariant::Open), "") << line;
        EXPECT_EQ(EntryPath(line, EntryVariant::Scan), "") << line;
    }
}

TEST(EntryPath, tenMegabyteLines_areResolvedWhole)
{
    const std::string folder(10'000'000, 'a');
    const std::string upperFolder(10'000'000, 'A');
    EXPECT_EQ(EntryPath("FILE=C:\\" + folder + "\\X.NC", EntryVariant::Open),
              "C:\\" + upperFolder + "\\X.NC");
    EXPECT_EQ(EntryPath("FILE=D:\\" + folder + "\\REL\\O9500", EntryVariant::Scan),
              "D:\\" + upperFolder + "\\TW\\O9500.NC0");

    std::string keywords;
    for (int i = 0; i < 2'000'000; ++i)
        keywords += "FILE=";
    EXPECT_EQ(EntryPath(keywords, EntryVariant::Open), "");

    std::string doubleBytes;
    for (int i = 0; i < 5'000'000; ++i)
        doubleBytes += hyo;
    const std::string blanks(10'000'000, ' ');
    EXPECT_EQ(EntryPath("FILE=C:\\" + doubleBytes + "\\REL\\O9500", EntryVariant::Open),
              "C:\\" + doubleBytes + "\\TW\\O9500.NC0");
    EXPECT_EQ(EntryPath("FILE=C:\\A" + blanks + ".NC", EntryVariant::Open), "C:\\A.NC");
    // Every 0x5C here is a trail byte: no "\REL\" folder, no keyword, no file.
    EXPECT_EQ(EntryPath(doubleBytes + "REL\\O9500", EntryVariant::Scan), "");
}

bool holdsBlankOrTab(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); i += cp932::charLength(text, i)) {
        if (cp932::charLength(text, i) == 1 && (text[i] == ' ' || text[i] == '\t'))
            return true;
    }
    return false;
}

TEST(EntryPath, binaryGarbage_givesPathsWithoutCrashing)
{
    // A fixed pseudo-random stream of non-NUL bytes, sprinkled with the texts the rules look for
    // so that every branch sees broken characters around them.
    std::uint32_t state = 12345;
    auto nextByte = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<char>(1 + (state >> 24) % 255);
    };
    const char* fragments[] = {"FILE=", "\\REL\\", "\\NEC_PC\\", "/*", ";", "\\E9", "O9500", "."};
    for (int lineNo = 0; lineNo < 2000; ++lineNo) {
        std::string line;
        const int length = lineNo % 97;
        for (int i = 0; i < length; ++i) {
            if (nextByte() % 8 == 0)
                line += fragments[static_cast<unsigned char>(nextByte()) % 8];
            else
                line += nextByte();
        }
        const ExactBuffer exact(line);
        // A blank may survive only as the second byte of a broken double-byte character.
        EXPECT_FALSE(holdsBlankOrTab(EntryPath(exact.view(), EntryVariant::Open))) << lineNo;
        EntryPath(exact.view(), EntryVariant::Scan);
    }
}

} // namespace
} // namespace vorpel
