/*
 * Checks how INI text, held as raw bytes that may contain double-byte characters, is looked up,
 * changed and written back. Each test starts from IniDocument::parse; value() answers lookups,
 * setValue() changes the document in memory and serialize() turns it into bytes with CR LF line
 * ends. Some write tests parse the serialized bytes again, so that they judge what a later reader
 * would find. The last test goes through sections(), which also shows the repeated sections and
 * line numbers that value() does not give.
 */
#include "core/IniDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorpel {
namespace {

struct LookupCase {
    const char* what;
    // A std::string rather than a char pointer, because a case can give an explicit length and so
    // carry NUL bytes.
    std::string file;
    const char* section;
    const char* key;
    // nullopt means the key was not found; an empty string means it was found with nothing after
    // the equals sign.
    std::optional<std::string> expected;
};

class IniLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookup, findsValueByTheFormatRules)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(IniDocument::parse(c.file).value(c.section, c.key), c.expected) << c.what;
}

// Lookup stops at the first section whose name matches: B=3 stands only under the second [MAIN],
// so asking Main for B finds nothing. A semicolon is part of the key name, which makes ";Left" a
// different key from "Left". The case with a NUL passes its length, 15 bytes, since a plain
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    ::testing::Values(
        LookupCase{"plain", "[Main]\r\nLeft=5\r\n", "Main", "Left", "5"},
        LookupCase{"LF lines", "[Main]\nLeft=5\nTop=6\n", "Main", "Top", "6"},
        LookupCase{"CR lines", "[Main]\rLeft=5\rTop=6", "Main", "Top", "6"},
        LookupCase{"section and key in other letter case", "[mAIN]\r\nlEfT=5\r\n", "Main", "Left",
                   "5"},
        LookupCase{"blanks around names and value", "  [ Main ]  \r\n \tLeft \t= \t 5 x \t\r\n",
                   "Main", "Left", "5 x"},
        LookupCase{"empty value is present, not missing", "[Main]\r\nDirPath=\r\n", "Main",
                   "DirPath", ""},
        LookupCase{"value keeps later equals signs", "[Main]\r\nA=b=c\r\n", "Main", "A", "b=c"},
        LookupCase{"missing key", "[Main]\r\nLeft=5\r\n", "Main", "Top", std::nullopt},
        LookupCase{"missing section", "[Main]\r\nLeft=5\r\n", "Setting", "Left", std::nullopt},
        LookupCase{"key of another section", "[Main]\r\nLeft=5\r\n[Other]\r\nTop=6\r\n", "Main",
                   "Top", std::nullopt},
        LookupCase{"key before any section", "Left=5\r\n[Main]\r\n", "Main", "Left", std::nullopt},
        LookupCase{"first of two equal keys", "[Main]\r\nLeft=1\r\nleft=2\r\n", "Main", "Left",
                   "1"},
        LookupCase{"first of two equal sections",
                   "[Main]\r\nA=1\r\n[X]\r\n[MAIN]\r\nA=2\r\nB=3\r\n", "Main", "B", std::nullopt},
        LookupCase{"commented key is another key", "[Main]\r\n;Left=1\r\n", "Main", "Left",
                   std::nullopt},
        LookupCase{"bracket without close is no section", "[Main\r\nLeft=1\r\n", "Main", "Left",
                   std::nullopt},
        // "ソ" is 0x83 0x5D ("]" as trail byte): the section name runs to the real bracket.
        LookupCase{"trail byte 0x5D in a section name",
                   "[\x83\x5D"
                   "A]\r\nK=v\r\n",
                   "\x83\x5D"
                   "A",
                   "K", "v"},
        // "表" is 0x95 0x5C: the value keeps its bytes as they stand.
        LookupCase{"double-byte value", "[Main]\r\nDirPath=C:\\\x95\x5C\\\r\n", "Main", "DirPath",
                   "C:\\\x95\x5C\\"},
        LookupCase{"NUL bytes in a value", std::string("[Main]\r\nA=x\0y\r\n", 15), "Main", "A",
                   std::string("x\0y", 3)},
        LookupCase{"empty document", "", "Main", "Left", std::nullopt},
        LookupCase{"binary garbage", "\xFF\xFE\x00\x81\r\n\x81", "Main", "Left", std::nullopt}));

TEST(IniDocumentValue, valuesAreCutTo2047BytesWithoutSplittingACharacter)
{
    const std::string longValue(5000, 'a');
    EXPECT_EQ(IniDocument::parse("[S]\r\nK=" + longValue + "\r\n").value("S", "K"),
              std::string(2047, 'a'));

    // A double-byte character straddling byte 2047 is left out whole.
    const std::string straddling = std::string(2046, 'a') + "\x95\x5C" + "zz";
    // The 2046 letters leave room for one more byte, but the character needs two. Keeping only
    // 0x95 would leave half a character at the end of the value, so the result is 2046 bytes, not
    // 2047.
    EXPECT_EQ(IniDocument::parse("[S]\r\nK=" + straddling).value("S", "K"), std::string(2046, 'a'));
}

TEST(IniDocumentValue, aKeyNameOf5000BytesIsFoundAndOtherKeysStillRead)
{
    const std::string longKey(5000, 'K');
    // The 2047-byte limit holds for values, not for key names: the long name must match in full,
    // and the line after it must still be read as a line of its own.
    const IniDocument ini = IniDocument::parse("[S]\r\n" + longKey + "=1\r\nShort=2\r\n");
    EXPECT_EQ(ini.value("S", longKey), "1");
    EXPECT_EQ(ini.value("S", "Short"), "2");
}

TEST(IniDocumentWrite, changesOnlyTheKeyWrittenAndKeepsEveryOtherLine)
{
    const std::string file = "; written by hand\r\n"
                             "[Main]\r\n"
                             "  lEFT = 5 \r\n"
                             "Top=6\r\n"
                             "\r\n"
                             "[Drives]\r\n"
                             "C=/home/ann\r\n"
                             "D=/srv/nc\r\n";
    IniDocument ini = IniDocument::parse(file);
    // Both names differ in letter case from the file, yet the existing line is replaced instead of
    // a second one being added. The new line keeps the file's spelling "lEFT" but loses the indent
    // and the blanks around the equals sign.
    ini.setValue("MAIN", "Left", "77");
    EXPECT_EQ(ini.serialize(),
              "; written by hand\r\n"
              "[Main]\r\n"
              "lEFT=77\r\n"
              "Top=6\r\n"
              "\r\n"
              "[Drives]\r\n"
              "C=/home/ann\r\n"
              "D=/srv/nc\r\n");
}

TEST(IniDocumentWrite, missingKeysGoToTheEndOfTheirSectionInWritingOrder)
{
    IniDocument ini = IniDocument::parse("[Main]\nTop=1\n\n[Drives]\nC=/home/ann\n");
    // New keys go after the last line of the section that has text, so Width and Height land
    // between "Top=1" and the blank line, which goes on separating the two sections.
    ini.setValue("Main", "Width", "640");
    ini.setValue("Main", "Height", "540");
    ini.setValue("Drives", "Z", "/");
    EXPECT_EQ(ini.serialize(),
              "[Main]\r\nTop=1\r\nWidth=640\r\nHeight=540\r\n\r\n"
              "[Drives]\r\nC=/home/ann\r\nZ=/\r\n");
}

TEST(IniDocumentWrite, missingSectionIsAppendedAndAnEmptyDocumentGrowsFromNothing)
{
    IniDocument ini = IniDocument::parse("");
    ini.setValue("Recent File List", "File1", "C:\\a.lst");
    ini.setValue("Recent File List", "File2", "");
    // A second new section follows directly on the last key of the first, with no blank line put
    // between them.
    ini.setValue("Setting", "Mask_No", "1");
    EXPECT_EQ(ini.serialize(),
              "[Recent File List]\r\nFile1=C:\\a.lst\r\nFile2=\r\n[Setting]\r\nMask_No=1\r\n");
}

TEST(IniDocumentWrite, writtenValuesReadBackIncludingEmptyAndDoubleByteOnes)
{
    IniDocument ini = IniDocument::parse("[Main]\r\nDirPath=old\r\n");
    ini.setValue("Main", "DirPath", "");
    ini.setValue("Main", "CopyPath", "D:\\\x83\x5C\\");
    // Parsing the output again tests the bytes written, not just what the changed document
    // remembers. The 0x5C inside the double-byte character must survive next to the real
    // backslashes.
    const IniDocument reread = IniDocument::parse(ini.serialize());
    EXPECT_EQ(reread.value("Main", "DirPath"), "");
    EXPECT_EQ(reread.value("Main", "CopyPath"), "D:\\\x83\x5C\\");
}

TEST(IniDocumentWrite, aValueWithALineBreakCannotAddKeysOrSections)
{
    IniDocument ini = IniDocument::parse("[Setting]\r\n");
    // The value is cut at its first line break, leaving "NC". Written whole, the rest would be
    // read back as a [Drives] section with a key C.
    ini.setValue("Setting", "User1_Name", "NC\r\n[Drives]\r\nC=/");
    const IniDocument reread = IniDocument::parse(ini.serialize());
    EXPECT_EQ(reread.value("Setting", "User1_Name"), "NC");
    EXPECT_EQ(reread.value("Drives", "C"), std::nullopt);
}

TEST(IniDocumentWrite, unchangedDocumentSerializesWithCrLfLines)
{
    // The input has four lines, ended by LF, CR LF, CR and nothing; the last one gains a line end
    // too. An empty document has no line to end and stays empty.
    EXPECT_EQ(IniDocument::parse("a\nb\r\nc\rd").serialize(), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(IniDocument::parse("").serialize(), "");
}

// Mixed line ends count one line each; a key before any section, blank lines and a second
// section of the same name are each where the file has them.
TEST(IniDocumentSections, listsEverySectionWithItsKeyLinesAndLineNumbers)
{
    const std::string file = "Lost=1\r\n"                  // 1
                             "[Machine.A]\n"                // 2
                             " Channel = ftp \r"            // 3
                             "\r\n"                         // 4
                             "Host=h=1\r\n"                 // 5
                             "no equals here\r\n"           // 6
                             "[\x83\x5D"
                             "A]\r\n"                       // 7: "ソ" ends in "]"
                             "k=\r\n"                       // 8
                             "[machine.a]\r\n"              // 9
                             "host=second\r\n";             // 10
    const std::vector<IniSection> sections = IniDocument::parse(file).sections();
    // "Lost=1" stands before the first header and makes no section. The two spellings of machine.a
    // stay separate entries, although value() would treat them as one name and read only the
    // first.
    ASSERT_EQ(sections.size(), 3u);

    EXPECT_EQ(sections[0].name, "Machine.A");
    EXPECT_EQ(sections[0].line, 2);
    ASSERT_EQ(sections[0].keys.size(), 2u);
    EXPECT_EQ(sections[0].keys[0].key, "Channel");
    EXPECT_EQ(sections[0].keys[0].value, "ftp");
    EXPECT_EQ(sections[0].keys[0].line, 3);
    EXPECT_EQ(sections[0].keys[1].key, "Host");
    EXPECT_EQ(sections[0].keys[1].value, "h=1");
    EXPECT_EQ(sections[0].keys[1].line, 5);
    ASSERT_EQ(sections[0].otherLines.size(), 1u);
    EXPECT_EQ(sections[0].otherLines[0].text, "no equals here");
    EXPECT_EQ(sections[0].otherLines[0].line, 6);

    // The literal is split because a hex escape takes in every hex digit after it, and "A" is one.
    EXPECT_EQ(sections[1].name, "\x83\x5D"
                                "A");
    EXPECT_EQ(sections[1].line, 7);
    ASSERT_EQ(sections[1].keys.size(), 1u);
    EXPECT_EQ(sections[1].keys[0].value, "");

    EXPECT_EQ(sections[2].name, "machine.a");
    EXPECT_EQ(sections[2].line, 9);
    ASSERT_EQ(sections[2].keys.size(), 1u);
    EXPECT_EQ(sections[2].keys[0].line, 10);
}

} // namespace
} // namespace vorpel
