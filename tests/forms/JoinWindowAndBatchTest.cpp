// The join window and vorpel-batch run the same join engine: for the same list, the same output
// name and the same answer to the format warning they write the same file with the same bytes,
// and refuse the same names. The batch runs as its own process.
#include "core/LinkText.h"
#include "core/Scan.h"
#include "forms/JoinWindow.h"
#include "tests/forms/SecondaryWindowFixture.h"

#include <QComboBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

struct BatchResult {
    int exitCode = -1;
    std::string err;
};

class JoinWindowAndBatchTest : public SecondaryWindowTest {
protected:
    // Opens the join window on the scan of the list, as the join command would.
    void openOn(const std::string& listBytes)
    {
        std::vector<std::string> lines = splitLines(listBytes);
        for (std::string& line : lines)
            line = shownLine(line);
        ScanServices scan;
        scan.fileExists = [this](const std::string& path) { return files->isFile(path); };
        main.appState.FoundFiles = runScan(lines, scan);
        plus.show();
    }

    // The window's join of the list into name, the format warnings answered with formatAnswer.
    void windowJoin(const std::string& listBytes, const QString& name,
                    DialogButton formatAnswer = DialogButton::Yes, int warnings = 0)
    {
        for (int i = 0; i < warnings; ++i)
            dialogs.expectMessage(formatAnswer);
        dialogs.expectMessage(DialogButton::Ok);
        openOn(listBytes);
        plus.ComboBox1->setEditText(name);
        plus.Button1Click();
    }

    // vorpel-batch's join of the same list file into name, with the same drive map.
    BatchResult batchJoin(const std::string& listBytes, const std::string& name,
                          const char* emptyOption = "--empty=read")
    {
        writeC("JOB.LST", listBytes);
        tree.write("batch.ini", "[Drives]\r\nC=" + (tree.root() / "c").string() + "\r\n");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        // The join is recorded in the tree, not in the user's history.
        env.insert(QStringLiteral("XDG_STATE_HOME"),
                   QString::fromStdString((tree.root() / "state").string()));
        process.setProcessEnvironment(env);
        // A name without a drive is in the current folder: C:\ for both faces.
        process.setWorkingDirectory(QString::fromStdString((tree.root() / "c").string()));
        process.start(QStringLiteral(VORPEL_BATCH_EXECUTABLE),
                      {QStringLiteral("join"), QStringLiteral("C:\\JOB.LST"),
                       QString::fromStdString(name), QString::fromLatin1(emptyOption),
                       QStringLiteral("--settings"),
                       QString::fromStdString((tree.root() / "batch.ini").string())});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardError().toStdString()};
    }

    TPlusForm plus{main, *services};
};

TEST_F(JoinWindowAndBatchTest, sameListAndAnswer_giveTheSameBytes)
{
    std::string large;
    for (int line = 0; large.size() < 600'000; ++line)
        large += "N" + std::to_string(line) + (line % 3 == 0 ? " X1.5\n" : " Y2\r\n");
    writeC("NC/a.nc", "a1\r\na2\r\n");
    writeC("NC/lf.nc", "b1\nb2\rb3");                         // other line ends, no end at the end
    writeC("NC/nul.nc", "\0lost\r\n\r\nkept\r\n"s);           // format warning
    writeC("NC/mid.nc", std::string("ab\r\ncd\0ef\r\n", 11)); // cut at the NUL
    writeC("NC/empty.nc", "");                                // format warning
    writeC("NC/large.nc", large);
    writeC("\xe8\xa1\xa8/k.nc", "k1\r\n"); // the folder 表, trail byte 0x5C in the list
    const std::string list = "; job\r\nFILE=C:\\NC\\A.NC\r\nfile=c:\\nc\\lf.nc ;x\r\n"
                             "FILE=C:\\NC\\NUL.NC\r\nFILE=C:\\NC\\MID.NC\r\nFILE=C:\\NC\\X.NC\r\n"
                             "FILE=C:\\NC\\EMPTY.NC\r\nFILE=C:\\NC\\LARGE.NC\r\n"
                             "FILE=C:\\\x95\x5c\\K.NC\r\nFILE=C:\\NC\\A.NC\r\n";
    struct Case {
        DialogButton answer;
        const char* option;
    };
    for (const Case& c :
         {Case{DialogButton::Yes, "--empty=read"}, Case{DialogButton::No, "--empty=skip"}}) {
        SCOPED_TRACE(c.option);
        std::filesystem::remove(hostC("WINDOW.NC"));
        std::filesystem::remove(hostC("BATCH.NC"));
        // X.NC is missing: the window's scan is run without its warning service here.
        windowJoin(list, QStringLiteral("C:\\WINDOW.NC"), c.answer, 2);
        const BatchResult batch = batchJoin(list, "C:\\BATCH.NC", c.option);
        // 1: the list names a missing file, which both leave out.
        EXPECT_EQ(batch.exitCode, 1) << batch.err;
        const std::string window = readC("WINDOW.NC");
        const std::string batchBytes = readC("BATCH.NC");
        EXPECT_GT(window.size(), large.size());
        EXPECT_TRUE(window == batchBytes)
            << "sizes " << window.size() << " and " << batchBytes.size();
    }
}

TEST_F(JoinWindowAndBatchTest, outputName_isCompletedAlikeInBothFaces)
{
    writeC("NC/A.NC", "a1\r\n");
    writeC("NC/B.NC", "b1");
    const std::string list = "FILE=C:\\NC\\A.NC\r\nFILE=C:\\NC\\B.NC\r\n";
    tree.mkdir("c/OUT");
    tree.mkdir("c/OUT.D");
    tree.mkdir("c/\xe8\xa1\xa8"); // 表: its second byte in code page 932 is "\"
    const struct {
        const char* typed; // UTF-8, as typed into the window and given to vorpel-batch
        const char* written;
    } cases[] = {
        {"C:\\OUT\\BJ", "OUT/BJ.NC"},      // no extension: ".NC" added
        {"C:\\OUT\\BJ.TXT", "OUT/BJ.TXT"}, // an extension is kept
        {"C:\\OUT.D\\BJ", "OUT.D/BJ.NC"},  // a "." in a folder is no extension
        {"C:\\\xe8\xa1\xa8\\BJ", "\xe8\xa1\xa8/BJ.NC"},
        {"C:\\OUT\\bj", "OUT/bj.NC"}, // the name keeps its case
        {"OUT\\REL", "OUT/REL.NC"},   // in the current folder (C:\ in both)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        windowJoin(list, QString::fromUtf8(c.typed));
        ASSERT_TRUE(existsC(c.written));
        const std::string window = readC(c.written);
        std::filesystem::remove(hostC(c.written));

        const BatchResult batch = batchJoin(list, c.typed);
        EXPECT_EQ(batch.exitCode, 0) << batch.err;
        ASSERT_TRUE(existsC(c.written));
        EXPECT_EQ(readC(c.written), window);
        EXPECT_EQ(window, "a1\r\nb1\r\n");
        std::filesystem::remove(hostC(c.written));
    }
}

TEST_F(JoinWindowAndBatchTest, outputNamingAListedFile_isRefusedByBothFaces)
{
    writeC("NC/A.NC", "a1\r\n");
    writeC("NC/B.NC", "b1\r\n");
    const std::string list = "FILE=C:\\NC\\A.NC\r\nFILE=C:\\NC\\B.NC\r\n";
    // Completed with ".NC", in other letter case, or through a relative path: still an input.
    for (const char* typed : {"c:\\nc\\b", "C:\\NC\\A.NC", "NC\\B"}) {
        SCOPED_TRACE(typed);
        dialogs.messages.clear();
        dialogs.expectMessage(DialogButton::Ok);
        openOn(list);
        plus.ComboBox1->setEditText(QString::fromUtf8(typed));
        plus.Button1Click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("この結合ﾌｧｲﾙ名は選択したﾌｧｲﾙに存在します。"));
        plus.hide();

        const BatchResult batch = batchJoin(list, typed);
        EXPECT_EQ(batch.exitCode, 1);
        EXPECT_THAT(batch.err, HasSubstr("この結合ﾌｧｲﾙ名は選択したﾌｧｲﾙに存在します。"));
    }
    EXPECT_EQ(readC("NC/A.NC"), "a1\r\n");
    EXPECT_EQ(readC("NC/B.NC"), "b1\r\n");
}

TEST_F(JoinWindowAndBatchTest, existingOutput_isReplacedOnlyWhenTheFaceAgrees)
{
    writeC("NC/A.NC", "a1\r\n");
    const std::string list = "FILE=C:\\NC\\A.NC\r\n";
    writeC("BJ.NC", "older");

    // The window asks about the completed name; No keeps the file.
    dialogs.expectMessage(DialogButton::No);
    openOn(list);
    plus.ComboBox1->setEditText(QStringLiteral("C:\\BJ"));
    plus.Button1Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("すでにC:\\BJ.NCが有ります。\n上書きしますか？"));
    EXPECT_EQ(readC("BJ.NC"), "older");
    plus.hide();

    // The batch keeps it without --replace and names the completed name.
    const BatchResult batch = batchJoin(list, "C:\\BJ");
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_THAT(batch.err, HasSubstr("すでにC:\\BJ.NCが有ります。"));
    EXPECT_EQ(readC("BJ.NC"), "older");
}

} // namespace
} // namespace vorpel::test
