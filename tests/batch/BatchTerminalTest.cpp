// What vorpel-batch writes for a person at a terminal: names that cannot drive it, a report
// that is known to have arrived, and a progress line that stays on its line.
#include "batch/TerminalProgress.h"
#include "batch/TerminalText.h"
#include "system/FileErrorText.h"
#include "tests/batch/BatchFixture.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <gmock/gmock.h>
#include <sstream>

namespace vorpel::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string kEsc = "\x1b";

class BatchTerminalTest : public BatchTest {};

TEST_F(BatchTerminalTest, controlBytesInNames_areShownEscapedAndNeverReachTheTerminal)
{
    // A list line that would clear the screen, and one with a bell and a C1 control (0x80).
    const std::string list =
        writeList("job.lst", {"FILE=D:\\" + kEsc + "[2J.NC", "FILE=D:\\A\x07\x80.NC"});
    const BatchResult check = run({"check", list});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_THAT(check.outLines(),
                ::testing::ElementsAre("D:\\\\x1B[2J.NCのﾌｧｲﾙが有りません。",
                                       "D:\\A\\x07\\x80.NCのﾌｧｲﾙが有りません。",
                                       "0 個のファイルが有ります。"));

    // The same names in an error on standard error: the list itself cannot be read.
    const BatchResult unreadable = run({"check", "C:\\" + kEsc + "[2J.LST"});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_THAT(unreadable.err, HasSubstr("C:\\\\x1B[2J.LST"));
    // A usage error repeats what was typed.
    const BatchResult usage = run({"--" + kEsc + "[2J"});
    EXPECT_THAT(usage.err, HasSubstr("--\\x1B[2J"));

    for (const BatchResult* result : {&check, &unreadable, &usage}) {
        EXPECT_THAT(result->out + result->err, Not(HasSubstr(kEsc)));
        EXPECT_THAT(result->out + result->err, Not(HasSubstr("\x07")));
    }

    // JSON escapes them its own way, and a script gets the real name back.
    const BatchResult json = run({"check", list, "--json"});
    EXPECT_THAT(json.out, HasSubstr(R"("D:\\\u001b[2J.NC")"));
}

TEST(TerminalTextTest, escapeControls_coversC0DelAndC1AndLeavesTextAlone)
{
    EXPECT_EQ(escapeControls(std::string("a\0b", 3)), "a\\x00b");
    EXPECT_EQ(escapeControls("\t\r\n\x7f"), "\\x09\\x0D\\x0A\\x7F");
    EXPECT_EQ(escapeControls("\xC2\x9B"
                             "2J"),
              "\\x9B2J"); // U+009B, a one-character CSI
    EXPECT_EQ(escapeControls("\x9B"
                             "2J"),
              "\xEF\xBF\xBD"
              "2J"); // a stray byte is no CSI
    EXPECT_EQ(escapeControls("C:\\工程\\ｺﾋﾟｰ.NC"), "C:\\工程\\ｺﾋﾟｰ.NC");
}

TEST(TerminalTextTest, wrappedInColumns_breaksWhereTextMayBreakAndNeverPastTheEdge)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t columns;
        std::size_t indent;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"fits", "ok    C:\\NC\\A.NC", 40, 6, {"ok    C:\\NC\\A.NC"}},
        {"not a terminal", "alpha beta gamma", 0, 2, {"alpha beta gamma"}},
        {"at a blank, which is dropped", "alpha beta gamma", 11, 2, {"alpha beta", "  gamma"}},
        {"a word longer than a line, inside it", "ABCDEFGHIJ", 4, 0, {"ABCD", "EFGH", "IJ"}},
        {"between double-width characters",
         "機械の名前が有ります",
         10,
         0,
         {"機械の名前", "が有ります"}},
        {"never before closing punctuation", "機械の名前。有る", 10, 0, {"機械の名", "前。有る"}},
        {"never after opening punctuation", "名前が（機械）", 8, 0, {"名前が", "（機械）"}},
        {"a double-width character past an indent too wide",
         "名前が有る",
         4,
         3,
         {"名前", "が有", "る"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = wrappedInColumns(c.text, c.columns, c.indent);
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines)
            EXPECT_LE(displayWidth(line), c.columns == 0 ? displayWidth(c.text) : c.columns);
    }
}

// A stream whose every write fails, as standard output does on a full disk.
class FailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    int sync() override { return 0; } // nothing is ever held back to fail later
};

TEST_F(BatchTerminalTest, reportThatCannotBeWritten_isAnErrorOnStandardError)
{
    write("c/nc/a.nc", "a1\r\n");
    const std::string good = writeList("good.lst", {"FILE=C:\\NC\\A.NC"});
    const std::string bad = writeList("bad.lst", {"FILE=C:\\NC\\X.NC"});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {{"check", good, "--json"}, 1},  // would be 0
        {{"check", good}, 1},            // its count of the files is lost
        {{"check", good, "--quiet"}, 0}, // writes nothing: nothing lost
        {{"check", bad}, 1},
        {{"check", bad, "--json"}, 1},
        {{"--version"}, 1},
        {{"--help"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        FailingBuffer failing;
        std::ostream out(&failing);
        std::ostringstream err;
        BatchEnvironment env{sys, host("prog/vorpel-batch"), host("home"), out, err, false, {}};
        env.outputError = [] { return ENOSPC; };
        EXPECT_EQ(runBatch(c.args, env), c.exitCode);
        if (c.args == std::vector<std::string>{"check", good, "--quiet"}) {
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_THAT(err.str(), HasSubstr("標準出力に書き込めません。"));
            EXPECT_THAT(err.str(), HasSubstr("(" + systemReasonText(ENOSPC) + ")"));
        }
    }
}

// The columns a terminal gives a line, as the C library counts them.
int libcColumns(const std::string& utf8)
{
    std::mbstate_t state{};
    const char* source = utf8.c_str();
    std::wstring wide(utf8.size() + 1, L'\0');
    const std::size_t n = std::mbsrtowcs(wide.data(), &source, wide.size(), &state);
    EXPECT_NE(n, static_cast<std::size_t>(-1)) << utf8;
    wide.resize(n);
    return ::wcswidth(wide.c_str(), wide.size());
}

TEST(TerminalProgressTest, lineFitsEveryWidthInColumnsWhateverTheName)
{
    const char* const previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale to count columns with";

    const std::vector<std::pair<const char*, std::string>> names = {
        {"ASCII", "D:\\NC\\PROGRAMS\\2026\\CUSTOMER-ORDER-0001\\O1234.NC"},
        {"full-width", "C:\\工程表\\加工プログラム一覧\\第二工場の旋盤\\仕上げ加工.NC"},
        {"mixed", "C:\\ｺﾋﾟｰ\\工程表\\ABC\\ﾌﾟﾛｸﾞﾗﾑ加工\\O9500.NC0"},
        {"none", ""},
    };
    for (const std::size_t columns : {20u, 40u, 60u, 80u, 200u}) {
        for (const auto& [kind, name] : names) {
            for (const auto& [done, total] :
                 {std::pair{0u, 3u}, std::pair{2u, 3u}, std::pair{9999u, 10000u}}) {
                SCOPED_TRACE(std::string(kind) + " in " + std::to_string(columns) + " columns, "
                             + std::to_string(done) + "/" + std::to_string(total));
                const std::string line =
                    TerminalProgress::line(done, total, done, total, name, columns);
                // The last column stays free: writing into it would wrap in some terminals.
                EXPECT_LT(libcColumns(line), static_cast<int>(columns)) << line;
                EXPECT_LE(displayWidth(line), columns - 1) << line;
                EXPECT_THAT(line, HasSubstr(std::to_string(done + 1) + "/")); // figures kept
                // The end of the name is what tells files apart.
                if (columns >= 40 && !name.empty()) {
                    EXPECT_THAT(line, EndsWith(name.substr(name.size() - 6))) << line;
                }
                if (columns == 200 && !name.empty()) {
                    EXPECT_THAT(line, EndsWith(" " + name)); // room for all of it
                }
            }
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(TerminalProgressTest, widthIsAskedAtEachRedrawSoTheLineFollowsAResize)
{
    const std::string name = "C:\\工程表\\加工プログラム一覧\\第二工場の旋盤\\仕上げ加工.NC";
    int columns = 80;
    std::ostringstream err;
    {
        TerminalProgress progress(err, true, [&] { return columns; });
        progress.show(0, 2, 0, 100, name);
        columns = 40;
        progress.show(1, 2, 50, 100, name);
    }
    EXPECT_EQ(err.str(),
              "\r" + TerminalProgress::line(0, 2, 0, 100, name, 80) + "\x1b[K" + "\r"
                  + TerminalProgress::line(1, 2, 50, 100, name, 40) + "\x1b[K" + "\r\x1b[K");
    EXPECT_LE(displayWidth(TerminalProgress::line(1, 2, 50, 100, name, 40)), 39u);
}

TEST(TerminalProgressTest, barIsWantedOnlyOnATerminalThatCanRedrawALine)
{
    EXPECT_TRUE(progressBarWanted(true, "xterm-256color"));
    EXPECT_TRUE(progressBarWanted(true, nullptr));
    EXPECT_FALSE(progressBarWanted(true, "dumb"));
    EXPECT_FALSE(progressBarWanted(false, "xterm"));
}

TEST(TerminalProgressTest, barIsDrawnInPlaceAndClearedOnlyOnATerminal)
{
    std::ostringstream off;
    {
        TerminalProgress progress(off, false);
        progress.show(0, 2, 10, 100, "a.nc");
    }
    EXPECT_THAT(off.str(), IsEmpty());

    std::ostringstream on;
    {
        TerminalProgress progress(on, true);
        progress.show(0, 2, 50, 100, "a.nc");
        progress.show(0, 2, 50, 100, "a.nc"); // unchanged: not drawn again
        progress.show(1, 2, 100, 100, "b.nc");
    }
    EXPECT_EQ(on.str(),
              "\r" + TerminalProgress::line(0, 2, 50, 100, "a.nc") + "\x1b[K" + "\r"
                  + TerminalProgress::line(1, 2, 100, 100, "b.nc") + "\x1b[K" + "\r\x1b[K");
    EXPECT_EQ(TerminalProgress::line(0, 2, 50, 100, "a.nc"),
              "[###############               ] 50% 1/2 a.nc");
}

} // namespace
} // namespace vorpel::test
