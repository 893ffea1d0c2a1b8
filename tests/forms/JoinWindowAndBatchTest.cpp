// The join window and vorpel-batch run the same join code: for the same list and the same
// answer to the format warning they write the same bytes. The batch runs as its own process.
#include "core/LinkText.h"
#include "core/Scan.h"
#include "forms/Plus.h"
#include "tests/forms/BatchWindowFixture.h"

#include <QComboBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>

namespace vorpel::test {
namespace {

using namespace std::string_literals;

class JoinWindowAndBatchTest : public BatchWindowTest {
protected:
    // The window's join of the list, the format warnings answered with formatAnswer.
    std::string windowJoin(const std::string& listBytes, DialogButton formatAnswer, int warnings)
    {
        std::vector<std::string> lines = splitLines(listBytes);
        for (std::string& line : lines)
            line = shownLine(line);
        ScanServices scan;
        scan.fileExists = [this](const std::string& path) { return files->isFile(path); };
        main.appState.FoundFiles = runScan(lines, scan);
        std::filesystem::remove(hostC("WINDOW.NC"));
        for (int i = 0; i < warnings; ++i)
            dialogs.expectMessage(formatAnswer);
        dialogs.expectMessage(DialogButton::Ok);
        plus.show();
        plus.ComboBox1->setEditText(QStringLiteral("C:\\WINDOW.NC"));
        plus.Button1Click();
        return readC("WINDOW.NC");
    }

    // vorpel-batch's join of the same list file, with the same drive map.
    std::string batchJoin(const std::string& listBytes, const char* emptyOption)
    {
        writeC("JOB.LST", listBytes);
        std::filesystem::remove(hostC("BATCH.NC"));
        tree.write("batch.ini", "[Drives]\r\nC=" + (tree.root() / "c").string() + "\r\n");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        // The join is recorded in the tree, not in the user's history.
        env.insert(QStringLiteral("XDG_STATE_HOME"),
                   QString::fromStdString((tree.root() / "state").string()));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VORPEL_BATCH_EXECUTABLE),
                      {QStringLiteral("join"), QStringLiteral("C:\\JOB.LST"),
                       QStringLiteral("C:\\BATCH.NC"), QString::fromLatin1(emptyOption),
                       QStringLiteral("--settings"),
                       QString::fromStdString((tree.root() / "batch.ini").string())});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        // 1: the list names a missing file, which both leave out.
        EXPECT_EQ(process.exitCode(), 1) << process.readAllStandardError().toStdString();
        return readC("BATCH.NC");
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
        // X.NC is missing: the window's scan is run without its warning service here.
        const std::string window = windowJoin(list, c.answer, 2);
        const std::string batch = batchJoin(list, c.option);
        EXPECT_GT(window.size(), large.size());
        EXPECT_TRUE(window == batch) << "sizes " << window.size() << " and " << batch.size();
    }
}

} // namespace
} // namespace vorpel::test
