/*
 * Runs vorpel-batch over a small job and reads its --json report back through Qt, then checks the
 * progress bar by itself. The fixture lays out three programs and a list that names four, and the
 * tests derive their counts and byte sums from those files. json() parses the whole of standard
 * output, so anything printed beside the report fails the test. Within a test the runs share one
 * tree, and later runs depend on what earlier ones left there.
 */
#include "batch/TerminalProgress.h"
#include "tests/batch/BatchFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gmock/gmock.h>
#include <sstream>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class BatchReportTest : public BatchTest {
protected:
    BatchReportTest()
    {
        // The sizes matter to the tests: a.nc has 4 bytes, k.nc 5 and e.nc none. X.NC is listed
        // but never written, so a check finds 3 of 4.
        write("c/nc/a.nc", "a1\r\n");
        write("c/表/k.nc", "k22\r\n");
        write("c/nc/e.nc", "");
        list = writeList("job.lst",
                         {"; job", "FILE=C:\\NC\\A.NC", "FILE=C:\\" + kHyou + "\\K.NC",
                          "FILE=C:\\" + kHyou + "\\X.NC", "FILE=C:\\NC\\E.NC"});
        tree.mkdir("d/dest");
    }

    // Standard output holds one JSON object and nothing else.
    static QJsonObject json(const BatchResult& result)
    {
        // fromJson refuses text after the closing brace, which is how stray output is noticed. On
        // a parse error the object returned is empty, and the caller's own checks fail as well.
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out;
        EXPECT_TRUE(document.isObject());
        return document.object();
    }

    std::string list;
};

TEST_F(BatchReportTest, json_isOneObjectWithTheCountsAndTheFiles)
{
    const QJsonObject check = json(run({"check", list, "--json"}));
    EXPECT_EQ(check["command"].toString(), "check");
    EXPECT_EQ(check["files"].toInt(), 4);
    EXPECT_EQ(check["found"].toInt(), 3);
    EXPECT_EQ(check["missing"].toInt(), 1);
    EXPECT_EQ(check["missingFiles"].toArray(), QJsonArray({QStringLiteral("C:\\表\\X.NC")}));
    EXPECT_EQ(check["exitCode"].toInt(), 1);
    EXPECT_TRUE(check["error"].isNull());

    // With A.NC already in the destination, the copy keeps it and copies the other two files it
    // found.
    write("d/dest/A.NC", "old");
    const QJsonObject copy = json(run({"copy", "--json", list, "D:\\DEST"}));
    EXPECT_EQ(copy["copied"].toInt(), 2);
    EXPECT_EQ(copy["bytes"].toInt(), 5); // k22 CR LF and the empty file
    EXPECT_EQ(copy["failed"].toInt(), 0);
    EXPECT_EQ(copy["kept"].toInt(), 1);
    EXPECT_EQ(copy["keptFiles"].toArray(), QJsonArray({QStringLiteral("D:\\DEST\\A.NC")}));
    EXPECT_EQ(copy["target"].toString(), "D:\\DEST");
    EXPECT_EQ(copy["exitCode"].toInt(), 1);

    const QJsonObject join = json(run({"join", list, "D:\\DEST\\JOB.NC", "--json"}));
    // The empty file counts as joined and is also listed under emptyTextFiles; the bytes are 4 + 5
    // + 0 = 9.
    EXPECT_EQ(join["joined"].toInt(), 3);
    EXPECT_EQ(join["bytes"].toInt(), 9);
    EXPECT_EQ(join["emptyTextFiles"].toArray(), QJsonArray({QStringLiteral("C:\\NC\\E.NC")}));
    EXPECT_EQ(join["exitCode"].toInt(), 1);
    EXPECT_EQ(read("d/dest/JOB.NC"), "a1\r\nk22\r\n");

    // The same command again now meets the JOB.NC that the run above wrote, so this run must come
    // after it.
    const QJsonObject refused = json(run({"join", list, "D:\\DEST\\JOB.NC", "--json"}));
    EXPECT_THAT(refused["error"].toString().toStdString(),
                HasSubstr("すでにD:\\DEST\\JOB.NCが有ります。"));
    EXPECT_EQ(refused["exitCode"].toInt(), 1);
}

TEST_F(BatchReportTest, json_failedFilesCarryTheReason)
{
    // The link makes the destination's a.nc the source file itself, so replacing it would write a
    // program over itself. That is reported as a failure, while X.NC is merely missing and not in
    // failedFiles.
    std::filesystem::create_symlink(tree.root() / "c/nc/a.nc", tree.root() / "d/dest/a.nc");
    const QJsonObject copy = json(run({"copy", list, "D:\\DEST", "--json", "--replace"}));
    const QJsonArray failed = copy["failedFiles"].toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].toObject()["path"].toString(), "C:\\NC\\A.NC");
    EXPECT_THAT(failed[0].toObject()["reason"].toString().toStdString(),
                HasSubstr("コピー元とコピー先が同じファイルです。"));
}

TEST_F(BatchReportTest, interruptedRun_isStillOneReport)
{
    // 2 is SIGINT, and the exit code follows the shell's convention of 128 plus the signal: 130.
    stopSignal = [] { return 2; };
    const BatchResult result = run({"join", list, "D:\\DEST\\JOB.NC", "--json"});
    EXPECT_EQ(result.exitCode, 130);
    const QJsonObject report = json(result);
    EXPECT_TRUE(report["interrupted"].toBool());
    EXPECT_EQ(report["exitCode"].toInt(), 130);
}

TEST(TerminalProgressTest, barIsDrawnInPlaceAndClearedOnlyOnATerminal)
{
    std::ostringstream off;
    {
        TerminalProgress progress(off, false);
        progress.show(0, 2, 10, 100, "a.nc");
    }
    EXPECT_THAT(off.str(), IsEmpty());

    // The inner block ends the object's life before the text is read, because the last carriage
    // return and erase are written by its destructor.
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
    // Half the bytes fill half the bar, and the file index, which starts at 0, is shown from 1.
    EXPECT_EQ(TerminalProgress::line(0, 2, 50, 100, "a.nc"),
              "[###############               ] 50% 1/2 a.nc");
}

} // namespace
} // namespace vorpel::test
