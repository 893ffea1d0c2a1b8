/*
 * Covers the window that joins the files named in main.appState.FoundFiles into one output file,
 * whose name is entered in ComboBox1. A test puts input files in a temporary tree, queues the
 * answers to the expected message boxes, shows the window through open() and then calls a button
 * handler or sends a key. It checks the bytes on disk, the recorded messages, the name history in
 * prog/NAME.lst and the state of the screen saver. Answers have to be queued before the action
 * that raises the box. The last two tests go through runJoinCommand, where a scan of the link
 * lines fills FoundFiles.
 */
#include "forms/JoinWindow.h"
#include "forms/ScanWindow.h"
#include "tests/forms/SecondaryWindowFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

using namespace std::string_literals;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Compared whole with the text of the box, so the half-width and full-width katakana must stay
// exactly as they are here.
const QString kClash = QStringLiteral("この結合ﾌｧｲﾙ名は選択したﾌｧｲﾙに存在します。");
const QString kJoined = QStringLiteral("ファイル結合完了しました。");
const QString kCannotJoin = QStringLiteral("ファイルを結合出来ません。");

// GoogleTest builds a new fixture object for each test, so no test sees the window of another.
// Showings within one test share one window, and some tests rely on the name and history it keeps
// between them.
class JoinWindowTest : public SecondaryWindowTest {
protected:
    // Opens the join window on the given FoundFiles, as the join command would after a scan.
    void open(const std::string& foundFiles)
    {
        // Has to come before show(), because showing the window turns this string into the join
        // list. A semicolon ends each name: "C:\NC\A.NC;C:\NC\B.NC;" gives two entries.
        main.appState.FoundFiles = foundFiles;
        plus.show();
    }

    // Changes the text without sending a key, so the check of typed characters is not involved.
    // The change of text still reaches the window and switches Button1 on or off.
    void typeName(const QString& name) { plus.ComboBox1->setEditText(name); }

    // Pass 0 as key when just the character matters. Enter is recognised as a key, so it is sent
    // with its real key code.
    void press(int key, const QString& text)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        // Where the window system delivers a key: the combo box, which owns the focus.
        QCoreApplication::sendEvent(plus.ComboBox1, &event);
    }

    // The history file holds one name per line, each ended by CR LF, with the latest name first.
    void writeNameList(std::string_view bytes) const { tree.write("prog/NAME.lst", bytes); }
    std::string nameList() const { return tree.read("prog/NAME.lst"); }

    // Needed just for runJoinCommand; open() skips the scan and sets its result directly. The
    // initialiser dereferences services, so the base fixture must have filled it in its
    // constructor: SetUp runs after the members are built.
    TForm2 form2{main, *services};
    TPlusForm plus{main, *services};
};

// Runs every case through a complete join in the same window, then checks the joined bytes, the
// completion box and what state the window is left in.
TEST_F(JoinWindowTest, join_writesEachFilesTextOneAfterTheOther)
{
    // The s suffix keeps the leading NUL, at which a plain literal would end. After Yes, the line
    // that begins with the NUL and the empty line behind it are left out, so "kept" and "last" are
    // what remains.
    const std::string nulFirst = "\0lost\r\n\r\nkept\r\nlast\r\n"s;
    // Larger than the pieces the output is written in, and of sizes that are no multiple of them.
    std::string largeCrLf;
    std::string largeLf;
    // Both texts get the same number of lines, but the limit is measured on the CR LF text alone,
    // so the LF text comes out shorter.
    for (int line = 0; largeCrLf.size() < 700'001; ++line) {
        largeCrLf += "N" + std::to_string(line) + " X1.5\r\n";
        largeLf += "N" + std::to_string(line) + " Y2\n";
    }
    std::string largeLfWritten;
    // The output has CR LF whatever the input used, so the expected text for the LF file is made
    // by widening each LF.
    for (char c : largeLf)
        largeLfWritten += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> inputs; // C:\NC\ name, bytes
        // Answers to the questions about the inputs, in the order the files are listed. Empty when
        // no input raises a question.
        std::vector<DialogButton> formatAnswers;
        std::string output;
    };
    // A file that is empty or begins with a NUL raises a question, and No leaves the whole file
    // out. A NUL further on asks nothing and merely cuts its line: "cd\0ef" comes out as "cd". The
    // length 11 in that case carries the bytes behind the NUL into the string.
    const std::vector<Case> cases = {
        {"two files", {{"A.NC", "a1\r\na2\r\n"}, {"B.NC", "b1\r\n"}}, {}, "a1\r\na2\r\nb1\r\n"},
        {"NUL first, Yes",
         {{"A.NC", "a1\r\n"}, {"N.NC", nulFirst}},
         {DialogButton::Yes},
         "a1\r\nkept\r\nlast\r\n"},
        {"NUL first, No",
         {{"A.NC", "a1\r\n"}, {"N.NC", nulFirst}, {"B.NC", "b1\r\n"}},
         {DialogButton::No},
         "a1\r\nb1\r\n"},
        {"empty file", {{"E.NC", ""}, {"B.NC", "b1\r\n"}}, {DialogButton::Yes}, "b1\r\n"},
        {"NUL after text",
         {{"T.NC", std::string("ab\r\ncd\0ef\r\n", 11)}, {"B.NC", "b1\r\n"}},
         {},
         "ab\r\ncd\r\nb1\r\n"},
        {"listed twice", {{"A.NC", "a1\r\n"}, {"A.NC", "a1\r\n"}}, {}, "a1\r\na1\r\n"},
        // A program's last line never runs into the next program's first.
        {"no final line end",
         {{"A.NC", "%\r\nO1\r\nM30"}, {"B.NC", "%\r\nO2"}},
         {},
         "%\r\nO1\r\nM30\r\n%\r\nO2\r\n"},
        {"last line ends with a lone CR or LF",
         {{"A.NC", "a1\r"}, {"B.NC", "b1\n"}},
         {},
         "a1\r\nb1\r\n"},
        {"large files", {{"L1.NC", largeCrLf}, {"L2.NC", largeLf}}, {}, largeCrLf + largeLfWritten},
    };
    // The cases share one window, one tree and one dialog script, so each round first clears what
    // the round before left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string found;
        for (const auto& [name, bytes] : c.inputs) {
            writeC("NC/" + name, bytes);
            found += "C:\\NC\\" + name + ";";
        }
        dialogs.messages.clear();
        // Queued in the order the boxes appear: questions about the inputs first, the completion
        // box last.
        for (DialogButton answer : c.formatAnswers)
            dialogs.expectMessage(answer);
        dialogs.expectMessage(DialogButton::Ok);
        open(found);
        typeName(QStringLiteral("C:\\OUT\\JOINED.NC"));
        tree.mkdir("c/OUT");
        // A leftover output would raise the overwrite question, for which no answer is queued.
        // Removing a file that does not exist is no error, so the first round passes too.
        std::filesystem::remove(hostC("OUT/JOINED.NC"));

        plus.Button1Click();

        // Compared without printing both: a line diff of the large case would never end.
        const std::string written = readC("OUT/JOINED.NC");
        // Given both ends, mismatch stops at the end of the shorter text. An output that was cut
        // off is thus reported with its own size as the place of the first difference.
        const auto differ =
            std::mismatch(written.begin(), written.end(), c.output.begin(), c.output.end());
        EXPECT_TRUE(written == c.output)
            << "sizes " << written.size() << " and " << c.output.size() << ", first difference at "
            << (differ.first - written.begin());
        // Stops the test here, because back() on an empty container is undefined.
        ASSERT_FALSE(dialogs.messages.empty());
        const MessageRequest& done = dialogs.messages.back();
        EXPECT_EQ(done.kind, MessageKind::SystemBox);
        EXPECT_EQ(done.text, kJoined);
        EXPECT_EQ(done.caption, QStringLiteral("完了"));
        EXPECT_EQ(done.icon, MessageIcon::Information);
        EXPECT_FALSE(plus.isVisible());
        // The selection ends on the last listed entry, and repeated entries count: A.NC listed
        // twice gives index 1. A declined file in the middle of three still leaves the index at 2.
        EXPECT_EQ(plus.selectedJoinItem(), static_cast<int>(c.inputs.size()) - 1);
        EXPECT_EQ(main.appState.FoundFiles, found);
    }
}

// A last part without a dot gets ".NC" and one with an extension is left alone. A trailing dot
// suppresses the completion and is then dropped, so "PART." creates the file PART. The relative
// name resolves from the root of C: here.
TEST_F(JoinWindowTest, join_completesANameWithoutExtensionWithNC)
{
    writeC("NC/A.NC", "a1\r\n");
    struct Case {
        QString typed;
        std::string created;
    };
    for (const Case& c : {Case{QStringLiteral("C:\\OUT\\PART"), "OUT/PART.NC"},
                          Case{QStringLiteral("C:\\OUT\\PART.TXT"), "OUT/PART.TXT"},
                          Case{QStringLiteral("C:\\OUT.D\\PART."), "OUT.D/PART"},
                          Case{QStringLiteral("OUT\\REL"), "OUT/REL.NC"}}) {
        SCOPED_TRACE(c.typed.toStdString());
        tree.mkdir("c/OUT");
        tree.mkdir("c/OUT.D");
        // The output must be new in each round, since one Ok is queued and an overwrite question
        // would use it up.
        std::filesystem::remove(hostC(c.created));
        dialogs.expectMessage(DialogButton::Ok);
        open("C:\\NC\\A.NC;");
        typeName(c.typed);

        plus.Button1Click();

        EXPECT_EQ(readC(c.created), "a1\r\n");
    }
}

TEST_F(JoinWindowTest, opening_listsTheFoundFilesAndTakesTheHistoryFromNameList)
{
    writeNameList("FIRST\r\nSECOND\r\n");
    main.widget.move(40, 60);

    // A.NC is listed twice on purpose: the list keeps the order and the duplicates and does not
    // merge equal names.
    open("C:\\NC\\A.NC;C:\\NC\\B.NC;C:\\NC\\A.NC;");

    EXPECT_THAT(plus.joinList(), ElementsAre("C:\\NC\\A.NC", "C:\\NC\\B.NC", "C:\\NC\\A.NC"));
    EXPECT_EQ(plus.ListBox1->model()->rowCount(), 3);
    EXPECT_EQ(plus.ListBox1->model()->index(1, 0).data().toString(),
              QStringLiteral("C:\\NC\\B.NC"));
    EXPECT_THAT(plus.nameHistory(), ElementsAre("FIRST", "SECOND"));
    EXPECT_EQ(plus.ComboBox1->count(), 2);
    // The first line of the history becomes the proposed name, and OK can be pressed at once
    // without any typing.
    EXPECT_EQ(plus.ComboBox1->currentText(), QStringLiteral("FIRST"));
    EXPECT_TRUE(plus.Button1->isEnabled());
    // Centred over where the main window stands now.
    const QRect mainFrame = main.widget.frameGeometry();
    const QRect own = plus.frameGeometry();
    EXPECT_EQ(plus.size(), QSize(326, 226));
    // Each extent is halved separately, which can differ by a pixel from halving the difference:
    // 400 / 2 - 327 / 2 is 37, while (400 - 327) / 2 is 36.
    EXPECT_EQ(own.topLeft(),
              QPoint(mainFrame.left() + mainFrame.width() / 2 - own.width() / 2,
                     mainFrame.top() + mainFrame.height() / 2 - own.height() / 2));
}

// With no history to load, the old text stays in the field, yet OK starts disabled until the name
// is edited. The join list does not carry over: it is rebuilt from FoundFiles.
TEST_F(JoinWindowTest, opening_withoutNameList_keepsTheNameAndListOfTheLastShowing)
{
    open("C:\\NC\\A.NC;");
    typeName(QStringLiteral("KEPT"));
    plus.Button2Click();
    // Must follow Button2Click, because closing the window writes the history file.
    std::filesystem::remove(nameListHost());

    open("C:\\NC\\B.NC;");

    EXPECT_EQ(plus.ComboBox1->currentText(), QStringLiteral("KEPT"));
    EXPECT_FALSE(plus.Button1->isEnabled());
    EXPECT_THAT(plus.joinList(), ElementsAre("C:\\NC\\B.NC"));
}

TEST_F(JoinWindowTest, emptyFirstNameInNameList_enablesOkAndJoinsNothing)
{
    // An empty first line counts as a history entry: it is loaded as the name, and loading it
    // enables OK although the field is blank.
    writeNameList("\r\nOTHER\r\n");
    dialogs.expectMessage(DialogButton::Ok);
    writeC("NC/A.NC", "a1\r\n");
    open("C:\\NC\\A.NC;");
    ASSERT_TRUE(plus.Button1->isEnabled());
    ASSERT_EQ(plus.ComboBox1->currentText(), QString());

    plus.Button1Click();

    // The join reports completion, but the input keeps its bytes and the blank name adds no line
    // to the history.
    EXPECT_THAT(dialogs.messageTexts(), ElementsAre(kJoined));
    EXPECT_FALSE(plus.isVisible());
    EXPECT_EQ(readC("NC/A.NC"), "a1\r\n");
    EXPECT_EQ(nameList(), "\r\nOTHER\r\n");
}

TEST_F(JoinWindowTest, editingTheName_enablesOkOnlyWhileItIsNotEmpty)
{
    open("C:\\NC\\A.NC;");
    // The window opens with OK disabled because no history supplied a name; from then on each
    // change of the text decides anew.
    ASSERT_FALSE(plus.Button1->isEnabled());
    typeName(QStringLiteral("X"));
    EXPECT_TRUE(plus.Button1->isEnabled());
    typeName(QString());
    EXPECT_FALSE(plus.Button1->isEnabled());
}

// A refused character must leave the text as it was and raise exactly one box. Colon, slash and
// backslash get through, as a full path needs them.
TEST_F(JoinWindowTest, typing_refusesOnlyTheSevenForbiddenCharacters)
{
    open("C:\\NC\\A.NC;");
    for (const char* c : {",", ";", "*", "?", "<", ">", "|"}) {
        SCOPED_TRACE(c);
        // Restored for each character, so one that slipped through could not hide behind the text
        // of an earlier round.
        typeName(QStringLiteral("AB"));
        dialogs.messages.clear();
        dialogs.expectMessage(DialogButton::Ok);

        press(0, QString::fromLatin1(c));

        EXPECT_EQ(plus.ComboBox1->currentText(), QStringLiteral("AB"));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::SystemBox);
        EXPECT_EQ(dialogs.messages[0].text,
                  QStringLiteral("この文字はファイル名に使えません。\n/:,;*?<>|."));
        EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    }
    dialogs.messages.clear();
    // Starts from an empty field, so the expected text consists of just the four accepted
    // characters in the order they were sent.
    typeName(QString());
    plus.ComboBox1->lineEdit()->setFocus();
    for (const char* c : {":", "/", "\\", "a"})
        press(0, QString::fromLatin1(c));
    EXPECT_EQ(plus.ComboBox1->currentText(), QStringLiteral(":/\\a"));
    EXPECT_THAT(dialogs.messages, IsEmpty());
}

// Enter in the combo box has to give the same result as Button1Click: the file is written, the
// completion box comes up and the window closes.
TEST_F(JoinWindowTest, enterWithAName_startsTheJoinAtOnce)
{
    writeC("NC/A.NC", "a1\r\n");
    dialogs.expectMessage(DialogButton::Ok);
    open("C:\\NC\\A.NC;");
    typeName(QStringLiteral("C:\\NC\\OUT.NC"));

    press(Qt::Key_Return, QStringLiteral("\r"));

    EXPECT_EQ(readC("NC/OUT.NC"), "a1\r\n");
    EXPECT_THAT(dialogs.messageTexts(), ElementsAre(kJoined));
    EXPECT_FALSE(plus.isVisible());
}

TEST_F(JoinWindowTest, enterWithoutAName_doesNothing)
{
    open("C:\\NC\\A.NC;");
    typeName(QString());

    press(Qt::Key_Return, QStringLiteral("\r"));

    EXPECT_TRUE(plus.isVisible());
    EXPECT_THAT(dialogs.messages, IsEmpty());
    // A join that starts holds the screen saver off, so a count of zero shows that none was begun.
    EXPECT_EQ(screenSaver.inhibitCalls, 0);
}

// Writing to a name that leads to an input would destroy that input before or while it is read.
// Comparing the typed text is not enough, since one file can be reached through several names.
TEST_F(JoinWindowTest, outputNamingAListedFile_isRefusedAndTheFileIsKept)
{
    writeC("NC/A.NC", "precious\r\n");
    writeC("NC/B.NC", "b1\r\n");
    // LINK.NC and HARD.NC are two further names for the data of A.NC, which no comparison of paths
    // as text would reveal.
    ASSERT_EQ(::symlink(hostC("NC/A.NC").c_str(), hostC("NC/LINK.NC").c_str()), 0);
    std::filesystem::create_hard_link(hostC("NC/A.NC"), hostC("NC/HARD.NC"));
    struct Case {
        const char* name;
        QString typed;
    };
    // Each entry reaches A.NC by another route. "C:\NC\A" does so after ".NC" is added, so the
    // check has to work on the completed name; the last entry needs ".." resolved and the trailing
    // dot and blank dropped.
    const std::vector<Case> cases = {
        {"same text, other case", QStringLiteral("c:\\nc\\a.nc")},
        {"completed to the listed name", QStringLiteral("C:\\NC\\A")},
        {"symbolic link", QStringLiteral("C:\\NC\\LINK.NC")},
        {"hard link", QStringLiteral("C:\\NC\\HARD.NC")},
        {"relative path", QStringLiteral("NC\\A.NC")},
        {"dots and blanks", QStringLiteral("C:\\NC\\..\\NC\\A.NC. ")},
    };
    writeNameList("OLD\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.expectMessage(DialogButton::Ok);
        // A.NC stands second, so a check that looked at the first entry alone would miss it.
        open("C:\\NC\\B.NC;C:\\NC\\A.NC;");
        typeName(c.typed);

        plus.Button1Click();

        EXPECT_EQ(readC("NC/A.NC"), "precious\r\n");
        // One box means that the refusal comes instead of the overwrite question, although the
        // named file exists.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, kClash);
        EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("確認"));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
        EXPECT_TRUE(plus.isVisible());
        EXPECT_TRUE(plus.Button1->isEnabled());
        // A refused name does not enter the history, unlike a name whose overwrite was declined.
        EXPECT_THAT(plus.nameHistory(), ElementsAre("OLD"));
        EXPECT_TRUE(screenSaver.inhibited);
    }
}

TEST_F(JoinWindowTest, existingOutput_isReplacedOnlyAfterYes)
{
    writeC("NC/A.NC", "a1\r\n");
    for (DialogButton answer : {DialogButton::No, DialogButton::Yes}) {
        const bool yes = answer == DialogButton::Yes;
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Written anew in each round, so that both answers meet an existing output with known
        // content.
        writeC("NC/OUT.NC", "old output");
        dialogs.messages.clear();
        dialogs.expectMessage(answer);
        if (yes)
            dialogs.expectMessage(DialogButton::Ok);
        open("C:\\NC\\A.NC;");
        typeName(QStringLiteral("C:\\NC\\OUT"));

        plus.Button1Click();

        const MessageRequest& question = dialogs.messages[0];
        EXPECT_EQ(question.kind, MessageKind::WarningDialog);
        EXPECT_EQ(question.text,
                  QStringLiteral("すでにC:\\NC\\OUT.NCが有ります。\n上書きしますか？"));
        EXPECT_EQ(question.position, plus50(plus));
        EXPECT_THAT(question.buttons, ElementsAre(DialogButton::Yes, DialogButton::No));
        EXPECT_EQ(readC("NC/OUT.NC"), yes ? "a1\r\n" : "old output");
        EXPECT_EQ(plus.isVisible(), !yes);
        // The history takes the typed name, without the completion, also when declined.
        ASSERT_FALSE(plus.nameHistory().empty());
        EXPECT_EQ(plus.nameHistory().front(), "C:\\NC\\OUT");
        // After No the window is still open, so it is closed here before the next round shows it
        // again.
        if (!yes) {
            EXPECT_TRUE(plus.Button1->isEnabled());
            plus.Button2Click();
        }
    }
    // Both rounds used the same name, and it is stored once.
    EXPECT_EQ(nameList(), "C:\\NC\\OUT\r\n");
}

TEST_F(JoinWindowTest, history_newNameOnTopRepeatMovesUpLimitTwenty)
{
    writeC("NC/A.NC", "a1\r\n");
    // Names N1 to N20, with N5 then replaced by c:\nc\x. The seven characters replaced are the
    // name without its CR LF, so the line structure stays intact.
    std::string stored;
    for (int i = 1; i <= 20; ++i)
        stored += "C:\\H\\N" + std::to_string(i) + "\r\n";
    // Differs from C:\NC\X only in letter case: not the same name, it stays.
    stored.replace(stored.find("C:\\H\\N5\r\n"), 7, "c:\\nc\\x");
    writeNameList("C:\\NC\\X\r\n" + stored);

    dialogs.expectMessage(DialogButton::Ok);
    open("C:\\NC\\A.NC;");
    // 21 entries in the file are loaded whole and cut to 20 by the next join.
    ASSERT_EQ(plus.nameHistory().size(), 21u);
    typeName(QStringLiteral("C:\\NC\\NEW"));
    plus.Button1Click();
    EXPECT_EQ(plus.nameHistory().size(), 20u);
    EXPECT_EQ(plus.nameHistory()[0], "C:\\NC\\NEW");
    EXPECT_EQ(plus.nameHistory()[1], "C:\\NC\\X");
    // NEW and X take the first two places, which leaves 18 for the stored names: N1 to N18 stay,
    // N19 and N20 drop out.
    EXPECT_EQ(plus.nameHistory().back(), "C:\\H\\N18");

    dialogs.expectMessage(DialogButton::Ok);
    open("C:\\NC\\A.NC;");
    // X is already in the list at index 1, so it moves to the top and the size stays 20; nothing
    // falls off the end.
    typeName(QStringLiteral("C:\\NC\\X"));
    plus.Button1Click();

    EXPECT_THAT(
        std::vector<std::string>(plus.nameHistory().begin(), plus.nameHistory().begin() + 3),
        ElementsAre("C:\\NC\\X", "C:\\NC\\NEW", "C:\\H\\N1"));
    EXPECT_EQ(plus.nameHistory().size(), 20u);
    const std::string written = nameList();
    // 24 characters cover the first line (9 with CR LF), the second (11) and the start of the
    // third (4).
    EXPECT_EQ(written.substr(0, 24), "C:\\NC\\X\r\nC:\\NC\\NEW\r\nC:\\H");
    EXPECT_NE(written.find("\r\nc:\\nc\\x\r\n"), std::string::npos);
    // The pattern begins with a line end, so it cannot match the entry on the first line. It would
    // find a second copy of X left at its old place.
    EXPECT_EQ(written.find("\r\nC:\\NC\\X\r\n"), std::string::npos);
}

TEST_F(JoinWindowTest, closing_writesNameListAndReleasesTheScreenSaver)
{
    writeNameList("ONE\r\nTWO\r\n");
    open("C:\\NC\\A.NC;");
    plus.Button2Click();
    EXPECT_EQ(nameList(), "ONE\r\nTWO\r\n");
    // Closing releases the screen saver even when no join has held it off.
    EXPECT_EQ(screenSaver.uninhibitCalls, 1);
    EXPECT_EQ(screenSaver.inhibitCalls, 0);

    // A declined overwrite leaves the screen saver held off until the window closes.
    writeC("NC/A.NC", "a1\r\n");
    // An existing output is needed here to raise the question that gets declined.
    writeC("NC/OUT.NC", "old");
    dialogs.expectMessage(DialogButton::No);
    open("C:\\NC\\A.NC;");
    typeName(QStringLiteral("C:\\NC\\OUT.NC"));
    plus.Button1Click();
    EXPECT_TRUE(screenSaver.inhibited);
    plus.close();
    EXPECT_FALSE(screenSaver.inhibited);
    EXPECT_EQ(nameList(), "C:\\NC\\OUT.NC\r\nONE\r\nTWO\r\n");
}

TEST_F(JoinWindowTest, screenSaver_isHeldOffWhileTheJoinRuns)
{
    writeC("NC/A.NC", "a1\r\n");
    bool heldAtCompletion = false;
    // The callback samples the state while the completion box is up. After Button1Click returns
    // the hold is already released, so a check there could not tell whether it ever existed.
    dialogs.onMessage = [&](const MessageRequest&) { heldAtCompletion = screenSaver.inhibited; };
    dialogs.expectMessage(DialogButton::Ok);
    open("C:\\NC\\A.NC;");
    typeName(QStringLiteral("C:\\NC\\OUT"));

    plus.Button1Click();

    EXPECT_TRUE(heldAtCompletion);
    EXPECT_FALSE(screenSaver.inhibited);
}

TEST_F(JoinWindowTest, outputThatCannotBeCreated_endsTheJoinWithTheErrorBox)
{
    writeC("NC/A.NC", "a1\r\n");
    dialogs.expectMessage(DialogButton::Ok);
    open("C:\\NC\\A.NC;");
    typeName(QStringLiteral("C:\\MISSING\\SUB\\OUT.NC"));

    plus.Button1Click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::ErrorBox);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("C:\\MISSING\\SUB\\OUT.NC に書き込めません"));
    EXPECT_TRUE(plus.isVisible());
    // After this failure OK stays disabled until the name changes, so the same name cannot be
    // tried again unedited.
    EXPECT_FALSE(plus.Button1->isEnabled());
    typeName(QStringLiteral("C:\\NC\\OTHER"));
    EXPECT_TRUE(plus.Button1->isEnabled());
}

TEST_F(JoinWindowTest, outputThatIsAPipeOrReadOnly_isRefusedAndKeptAsItWas)
{
    // A pipe would hold the window until a reader came; a read-only file stays read-only.
    writeC("NC/A.NC", "a1\r\n");
    writeC("NC/RO.NC", "read-only");
    std::filesystem::permissions(tree.root() / "c/NC/RO.NC",
                                 std::filesystem::perms::owner_read
                                     | std::filesystem::perms::group_read);
    ASSERT_EQ(::mkfifo(hostC("NC/PIPE.NC").c_str(), 0666), 0);
    const struct {
        const char* name;
        DialogButton overwrite; // the pipe is no file: nobody is asked to overwrite it
        bool asked;
    } cases[] = {{"C:\\NC\\PIPE.NC", DialogButton::Ok, false},
                 {"C:\\NC\\RO.NC", DialogButton::Yes, true}};
    for (const auto& c : cases) {
        dialogs.messages.clear();
        if (c.asked)
            dialogs.expectMessage(c.overwrite);
        dialogs.expectMessage(DialogButton::Ok);
        open("C:\\NC\\A.NC;");
        typeName(QString::fromLatin1(c.name));
        plus.Button1Click(); // a pipe opened for writing would wait here for a reader

        ASSERT_FALSE(dialogs.messages.empty()) << c.name;
        EXPECT_EQ(dialogs.messages.back().kind, MessageKind::ErrorBox) << c.name;
        EXPECT_EQ(dialogs.messages.back().text,
                  QString::fromLatin1(c.name) + QStringLiteral(" に書き込めません"));
        EXPECT_TRUE(plus.isVisible()) << c.name;
        // The failed join leaves the window open; hiding it makes the next open() a real showing.
        plus.hide();
    }
    // The type is checked as well, because replacing the pipe by a regular file would also destroy
    // it.
    EXPECT_EQ(std::filesystem::status(tree.root() / "c/NC/PIPE.NC").type(),
              std::filesystem::file_type::fifo);
    EXPECT_EQ(readC("NC/RO.NC"), "read-only");
}

TEST_F(JoinWindowTest, readOnlyNameList_isReportedOnClosingAndKept)
{
    writeNameList("ONE\r\n");
    std::filesystem::permissions(tree.root() / "prog/NAME.lst", std::filesystem::perms::owner_read);
    dialogs.expectMessage(DialogButton::Ok);
    open("C:\\NC\\A.NC;");
    typeName(QStringLiteral("TWO"));
    plus.Button2Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::ErrorBox);
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(QStringLiteral("NAME.lst に書き込めません")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(nameList(), "ONE\r\n");
    // A history that cannot be stored is reported, but it holds up neither the closing nor the
    // release of the screen saver.
    EXPECT_FALSE(plus.isVisible());
    EXPECT_FALSE(screenSaver.inhibited);
}

TEST_F(JoinWindowTest, inputGoneAfterTheScan_endsTheJoinWithoutRepeatingTheFileBefore)
{
    writeC("NC/A.NC", "a1\r\n");
    writeC("NC/B.NC", "b1\r\n");
    dialogs.expectMessage(DialogButton::Ok);
    open("C:\\NC\\A.NC;C:\\NC\\GONE.NC;C:\\NC\\B.NC;");
    typeName(QStringLiteral("C:\\NC\\OUT"));

    plus.Button1Click();

    // The join stops at the missing file: the text of A.NC stays in the output once, and B.NC
    // behind the gap is not reached.
    EXPECT_EQ(readC("NC/OUT.NC"), "a1\r\n");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::ErrorBox);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("ファイル C:\\NC\\GONE.NC は開けません"));
    EXPECT_TRUE(plus.isVisible());
}

TEST_F(JoinWindowTest, joinCommand_needsListedFilesThatExist)
{
    plus.hide();
    bool shown = false;
    // Records a showing and closes the window again at once. The flag is checked at the end, after
    // both refused commands.
    whenShown(plus, [&] {
        shown = true;
        plus.close();
    });

    // An empty list: the box only, no scan.
    dialogs.expectMessage(DialogButton::Ok);
    runJoinCommand(main, *services, form2, plus);
    EXPECT_THAT(dialogs.messageTexts(), ElementsAre(kCannotJoin));
    // The count tells the two refusals apart: it stays 0 for an empty list and becomes 1 once the
    // command goes on to scan.
    EXPECT_EQ(main.rememberCalls, 0);

    // Nothing found: the scan's warning, then the box.
    dialogs.messages.clear();
    main.lines = {"FILE=C:\\NC\\GONE.NC"};
    dialogs.expectMessage(DialogButton::Ok);
    dialogs.expectMessage(DialogButton::Ok);
    runJoinCommand(main, *services, form2, plus);
    EXPECT_THAT(dialogs.messageTexts(),
                ElementsAre(QStringLiteral("C:\\NC\\GONE.NCのﾌｧｲﾙが有りません。"), kCannotJoin));
    EXPECT_EQ(dialogs.messages[1].caption, QStringLiteral("未完了"));
    EXPECT_EQ(main.rememberCalls, 1);
    EXPECT_FALSE(shown);
}

TEST_F(JoinWindowTest, joinCommand_opensTheJoinWindowOnTheScanResult)
{
    writeC("NC/A.NC", "a1\r\n");
    writeC("NC/B.NC", "b1\r\n");
    main.lines = {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC"};
    dialogs.expectMessage(DialogButton::Ok);
    // Registered before the command runs, because the typing and the join take place inside that
    // call.
    whenShown(plus, [&] {
        typeName(QStringLiteral("C:\\NC\\ALL"));
        plus.Button1Click();
    });

    runJoinCommand(main, *services, form2, plus);

    EXPECT_EQ(readC("NC/ALL.NC"), "a1\r\nb1\r\n");
    // The scan puts the files in the order of the link lines and ends each name with a semicolon,
    // the form that open() imitates.
    EXPECT_EQ(main.appState.FoundFiles, "C:\\NC\\A.NC;C:\\NC\\B.NC;");
    EXPECT_THAT(dialogs.messageTexts(), ElementsAre(kJoined));
}

} // namespace
} // namespace vorpel::test
