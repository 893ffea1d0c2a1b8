// The send window against a control played by the test: a channel that holds programs in
// memory, refuses a login without the right password, and lets the test act while a program's
// bytes go (press stop, look at the window).
#include "forms/SendWindow.h"
#include "forms/SendUiQt.h"
#include "system/Sha256.h"
#include "system/TransferHistory.h"
#include "tests/forms/SecondaryWindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <gmock/gmock.h>

#include <map>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct ControlState {
    std::map<std::string, std::string> held;        // what the control holds, by name
    std::vector<std::string> putNames;              // every put, in order, whole or not
    std::optional<std::string> password;            // the login wants it; none: any login works
    std::vector<std::optional<std::string>> logins; // the password of each channel made
    std::map<std::string, ChannelError> refusals;   // names the control refuses
    std::function<void(const std::string& name)> whilePutting;
    int opened = 0;
};

class PlayedChannel : public MachineChannel {
public:
    PlayedChannel(ControlState& control, std::optional<std::string> password)
        : control_(control), password_(std::move(password))
    {}

    std::string destinationOf(std::string_view name) const override
    {
        return "ftp://control/" + std::string(name);
    }
    std::string destination() const override { return "ftp://control"; }
    ChannelStatus open() override
    {
        ++control_.opened;
        if (control_.password && password_ != control_.password)
            return ChannelError{ChannelErrorKind::Login, "530 Login incorrect."};
        return std::nullopt;
    }
    ChannelStatus listNames(std::vector<std::string>& names) override
    {
        for (const auto& [name, bytes] : control_.held)
            names.push_back(name);
        return std::nullopt;
    }
    ChannelStatus put(const std::string& name, std::string_view bytes,
                      const ChannelProgress& progress) override
    {
        control_.putNames.push_back(name);
        if (auto refusal = control_.refusals.find(name); refusal != control_.refusals.end())
            return refusal->second;
        // Half the program, then whatever the test does meanwhile, then the rest: a stop
        // pressed in between must leave nothing under the name.
        if (!progress(bytes.size() / 2))
            return ChannelError{ChannelErrorKind::Stopped, "停止しました。"};
        if (control_.whilePutting)
            control_.whilePutting(name);
        if (!progress(bytes.size()))
            return ChannelError{ChannelErrorKind::Stopped, "停止しました。"};
        control_.held[name] = std::string(bytes);
        return std::nullopt;
    }
    ChannelStatus get(const std::string& name, std::string& bytes, const ChannelProgress&) override
    {
        auto found = control_.held.find(name);
        if (found == control_.held.end())
            return ChannelError{ChannelErrorKind::NotFound, "550 No such file."};
        bytes = found->second;
        return std::nullopt;
    }
    void close() override {}

private:
    ControlState& control_;
    std::optional<std::string> password_;
};

MachineProfile folderProfile()
{
    MachineProfile profile;
    profile.name = "MC3";
    profile.line = 1;
    profile.channel = MachineChannelKind::Folder;
    profile.folder = "C:\\OUT";
    profile.ascii = true;
    profile.oNumbers = ONumberRange{1, 8999};
    return profile;
}

MachineProfile ftpProfile()
{
    MachineProfile profile = folderProfile();
    profile.name = "MC5";
    profile.channel = MachineChannelKind::Ftp;
    profile.ftp.host = "control";
    profile.ftp.user = "cnc";
    profile.ftp.readBack = false;
    return profile;
}

class SendWindowTest : public SecondaryWindowTest {
protected:
    SendWindowTest()
    {
        main.lines = {"FILE=C:\\NC\\O1000.NC", "FILE=C:\\NC\\O2000.NC", "FILE=C:\\NC\\O3000.NC"};
        main.linkEdit = "C:\\JOB.LST";
        writeC("NC/O1000.NC", "%\r\nO1000\r\nG0X1.\r\nM30\r\n%\r\n");
        writeC("NC/O2000.NC", "%\r\nO2000\r\nG0X2.\r\nM30\r\n%\r\n");
        writeC("NC/O3000.NC", "%\r\nO3000\r\nG0X3.\r\nM30\r\n%\r\n");
    }

    // The window over the played control, shown (so scanned and checked) with these profiles.
    std::unique_ptr<SendWindow> openWindow(std::vector<MachineProfile> profiles = {ftpProfile()},
                                           std::vector<ProfileError> errors = {})
    {
        MachineProfiles all;
        all.profiles = std::move(profiles);
        all.errors = std::move(errors);
        auto window = std::make_unique<SendWindow>(
            main, *services, std::move(all),
            [this](const MachineProfile&, const ChannelCredentials& credentials,
                   ChannelError&) -> std::unique_ptr<MachineChannel> {
                control.logins.push_back(credentials.password);
                return std::make_unique<PlayedChannel>(control, credentials.password);
            });
        window->show();
        return window;
    }

    static QString cell(const SendWindow& window, int row, SendWindow::Column column)
    {
        const QTableWidgetItem* item = window.PreflightTable->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }
    static QStringList column(const SendWindow& window, SendWindow::Column column)
    {
        QStringList texts;
        for (int row = 0; row < window.PreflightTable->rowCount(); ++row)
            texts << cell(window, row, column);
        return texts;
    }

    ControlState control;
};

// ---- the preflight's table ---------------------------------------------------------------------

// A program whose O-number lies outside the control's range, and one with a Japanese comment for
// a control that takes ASCII only, are refused and the send cannot be pressed; once the files are
// fixed, checking again makes it pressable.
TEST_F(SendWindowTest, preflight_refusesOutOfRangeAndJapaneseUntilTheFilesAreFixed)
{
    writeC("NC/O2000.NC", "%\r\nO9500\r\nG0X2.\r\nM30\r\n%\r\n");
    writeC("NC/O3000.NC", "%\r\nO3000\r\nG0X3.(\x89\xc1\x8d\x48)\r\nM30\r\n%\r\n"); // 加工

    auto window = openWindow({folderProfile()});

    EXPECT_THAT(column(*window, SendWindow::Target),
                ElementsAre(QStringLiteral("O1000.NC"), QStringLiteral("O2000.NC"),
                            QStringLiteral("O3000.NC")));
    EXPECT_THAT(column(*window, SendWindow::Verdict),
                ElementsAre(QStringLiteral("ok"), QStringLiteral("拒否"), QStringLiteral("拒否")));
    EXPECT_EQ(cell(*window, 1, SendWindow::ONumber), QStringLiteral("O9500"));
    EXPECT_FALSE(cell(*window, 1, SendWindow::Reason).isEmpty());
    EXPECT_FALSE(cell(*window, 2, SendWindow::Reason).isEmpty());
    EXPECT_FALSE(window->SendButton->isEnabled());
    EXPECT_THAT(window->SummaryLabel->text().toStdString(), HasSubstr("拒否 2"));

    writeC("NC/O2000.NC", "%\r\nO2000\r\nG0X2.\r\nM30\r\n%\r\n");
    writeC("NC/O3000.NC", "%\r\nO3000\r\nG0X3.(KAKOU)\r\nM30\r\n%\r\n");
    window->RefreshButtonClick();

    EXPECT_THAT(column(*window, SendWindow::Verdict),
                ElementsAre(QStringLiteral("ok"), QStringLiteral("ok"), QStringLiteral("ok")));
    EXPECT_THAT(column(*window, SendWindow::Bytes),
                ElementsAre(QStringLiteral("25"), QStringLiteral("25"), QStringLiteral("32")));
    EXPECT_TRUE(window->SendButton->isEnabled());
}

// The table follows the chosen profile: the same list refused by one control is fine for
// another whose range takes it.
TEST_F(SendWindowTest, preflight_isCheckedAgainWhenAnotherProfileIsChosen)
{
    writeC("NC/O2000.NC", "%\r\nO9500\r\nG0X2.\r\nM30\r\n%\r\n");
    MachineProfile wide = folderProfile();
    wide.name = "MC4";
    wide.oNumbers = ONumberRange{1, 9999};

    auto window = openWindow({folderProfile(), wide});
    ASSERT_EQ(window->ProfileBox->count(), 2);
    EXPECT_EQ(cell(*window, 1, SendWindow::Verdict), QStringLiteral("拒否"));
    EXPECT_FALSE(window->SendButton->isEnabled());

    window->ProfileBox->setCurrentIndex(1);

    EXPECT_EQ(cell(*window, 1, SendWindow::Verdict), QStringLiteral("ok"));
    EXPECT_TRUE(window->SendButton->isEnabled());
}

TEST_F(SendWindowTest, preflight_missingListedFile_isARefusedRowAndNothingCanBeSent)
{
    main.lines = {"FILE=C:\\NC\\O1000.NC", "FILE=C:\\NC\\O2000.NC", "FILE=C:\\NC\\O3000.NC",
                  "FILE=C:\\NC\\GONE.NC"};

    auto window = openWindow();

    ASSERT_EQ(window->PreflightTable->rowCount(), 4);
    EXPECT_EQ(cell(*window, 3, SendWindow::Listed), QStringLiteral("C:\\NC\\GONE.NC"));
    EXPECT_EQ(cell(*window, 3, SendWindow::Verdict), QStringLiteral("拒否"));
    EXPECT_EQ(cell(*window, 3, SendWindow::Reason), QStringLiteral("ファイルが有りません。"));
    EXPECT_FALSE(window->SendButton->isEnabled());
    window->SendButtonClick(); // Enter on a disabled default button reaches nothing either
    EXPECT_TRUE(control.putNames.empty());
    EXPECT_TRUE(control.logins.empty());
}

// Every channel is offered, a serial machine's too, each named with where it sends.
TEST_F(SendWindowTest, profileChooser_offersEveryChannelWithWhereItSends)
{
    MachineProfile serial = folderProfile();
    serial.name = "MC7";
    serial.channel = MachineChannelKind::Serial;
    serial.serial.device = "/dev/ttyUSB0";
    MachineProfile ftp = ftpProfile();
    ftp.ftp.folder = "NC\x1b[2J";

    auto window = openWindow({folderProfile(), ftp, serial});

    const struct {
        QString item;
        QString destination;
    } expected[] = {
        {QStringLiteral("MC3 (folder)"), QStringLiteral("C:\\OUT")},
        {QStringLiteral("MC5 (ftp)"), QStringLiteral("ftp://control/NC^[[2J")},
        {QStringLiteral("MC7 (serial)"), QStringLiteral("serial:/dev/ttyUSB0")},
    };
    ASSERT_EQ(window->ProfileBox->count(), 3);
    for (int i = 0; i < 3; ++i) {
        window->ProfileBox->setCurrentIndex(i);
        EXPECT_EQ(window->ProfileBox->itemText(i), expected[i].item);
        EXPECT_EQ(window->DestinationLabel->text(), expected[i].destination);
        EXPECT_EQ(window->PreflightTable->rowCount(), 3);
    }
}

// Profiles left out of the settings file are named with their key and line, so the user knows
// why a machine is missing from the chooser; with none usable nothing can be sent.
TEST_F(SendWindowTest, profilesLeftOut_areNamedWithTheirReasonAndNoneUsableDisablesTheSend)
{
    ProfileError error;
    error.profile = "MC9";
    error.key = "Baud";
    error.line = 12;
    error.message = "12行目 Baud: 数値ではありません。";

    auto window = openWindow({}, {error});

    EXPECT_TRUE(window->ProfileErrorsLabel->isVisibleTo(window.get()));
    EXPECT_EQ(window->ProfileErrorsLabel->text(),
              QStringLiteral("使えない設定 [Machine.MC9]: 12行目 Baud: 数値ではありません。"));
    EXPECT_EQ(window->ProfileBox->count(), 0);
    EXPECT_FALSE(window->SendButton->isEnabled());
    EXPECT_EQ(window->SummaryLabel->text(), QStringLiteral("使える機械の設定が有りません。"));
}

// ---- the send ----------------------------------------------------------------------------------

// Two of the programs are at the control already: はい replaces one, いいえ keeps the other, and
// the end box counts what was sent and kept.
TEST_F(SendWindowTest, send_asksForEachProgramAtTheControlAndEndsWithTheCounts)
{
    control.held["O1000.NC"] = "old 1000";
    control.held["O3000.NC"] = "old 3000";
    dialogs.expectMessage(DialogButton::Yes); // O1000.NC
    dialogs.expectMessage(DialogButton::No);  // O3000.NC
    dialogs.expectMessage(DialogButton::Ok);  // the end
    auto window = openWindow();

    window->SendButtonClick();

    EXPECT_EQ(control.held["O1000.NC"], readC("NC/O1000.NC"));
    EXPECT_EQ(control.held["O2000.NC"], readC("NC/O2000.NC"));
    EXPECT_EQ(control.held["O3000.NC"], "old 3000");
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("O1000.NC は既に有ります。\n置き換えますか？"));
    EXPECT_THAT(dialogs.messages[0].buttons,
                ElementsAre(DialogButton::Yes, DialogButton::YesToAll, DialogButton::No,
                            DialogButton::Cancel));
    EXPECT_EQ(dialogs.messages[1].text,
              QStringLiteral("O3000.NC は既に有ります。\n置き換えますか？"));
    const MessageRequest& end = dialogs.messages[2];
    EXPECT_EQ(end.text,
              QStringLiteral("機械へ送信しました。\n送信 2、既存のまま 1、失敗 0、未送信 0"));
    EXPECT_EQ(end.caption, QStringLiteral("完了"));
    EXPECT_THAT(column(*window, SendWindow::Outcome),
                ElementsAre(QStringLiteral("送信済み"), QStringLiteral("送信済み"),
                            QStringLiteral("既存のまま")));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SendWindowTest, send_cancelAtTheReplaceQuestion_sendsNothingMoreAndSaysSo)
{
    control.held["O2000.NC"] = "old 2000";
    dialogs.expectMessage(DialogButton::Cancel);
    dialogs.expectMessage(DialogButton::Ok);
    auto window = openWindow();

    window->SendButtonClick();

    EXPECT_EQ(control.held["O2000.NC"], "old 2000");
    EXPECT_EQ(control.held.count("O3000.NC"), 0u);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_THAT(dialogs.messages[1].text.toStdString(), HasSubstr("中止しました"));
    EXPECT_NE(dialogs.messages[1].caption, QStringLiteral("完了"));
    EXPECT_TRUE(window->isVisible());
}

// Stop pressed while the second program's bytes go breaks it off at once: nothing of it at the
// control, nothing after it sent, and the end box says the send was stopped.
TEST_F(SendWindowTest, send_stopDuringAProgram_breaksItOffAndSendsNothingAfter)
{
    // A serial machine is stopped the same way: its channel asks between blocks too.
    MachineProfile serial = ftpProfile();
    serial.name = "MC7";
    serial.channel = MachineChannelKind::Serial;
    serial.serial.device = "/dev/ttyUSB0";
    for (const MachineProfile& profile : {ftpProfile(), serial}) {
        SCOPED_TRACE(profile.name);
        control = ControlState{};
        dialogs.messages.clear();
        dialogs.expectMessage(DialogButton::Ok);
        auto window = openWindow({profile});
        bool stopShown = false;
        control.whilePutting = [&](const std::string& name) {
            if (name != "O2000.NC")
                return;
            auto* progress = window->findChild<SendProgressWindow*>();
            ASSERT_NE(progress, nullptr);
            stopShown = progress->isVisible() && progress->StopButton->isEnabled();
            progress->StopButton->click();
        };

        window->SendButtonClick();

        EXPECT_TRUE(stopShown);
        EXPECT_EQ(control.held.count("O1000.NC"), 1u);
        EXPECT_EQ(control.held.count("O2000.NC"), 0u);
        EXPECT_THAT(control.putNames, ElementsAre("O1000.NC", "O2000.NC"));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_THAT(dialogs.messages[0].text.toStdString(),
                    HasSubstr("機械への送信を中止しました。"));
        EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("中止"));
        EXPECT_EQ(window->findChild<SendProgressWindow*>(), nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(cell(*window, 1, SendWindow::Outcome), QStringLiteral("未送信"));
    }
}

// A program the control refuses is a failure with the control's reason, whatever else arrived;
// the reply's control bytes are shown written out.
TEST_F(SendWindowTest, send_programRefusedByTheControl_endsNamingItWithTheEscapedReply)
{
    control.refusals["O2000.NC"] =
        ChannelError{ChannelErrorKind::Refused, "552 Memory\x1b[2J full"};
    dialogs.expectMessage(DialogButton::Ok);
    auto window = openWindow();

    window->SendButtonClick();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString text = dialogs.messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("送信出来なかったプログラムが有ります。\n")))
        << text.toStdString();
    EXPECT_THAT(text.toStdString(), HasSubstr("O2000.NC: "));
    EXPECT_THAT(text.toStdString(), HasSubstr("Memory^[[2J full"));
    EXPECT_FALSE(text.contains(QChar(0x1b)));
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("未完了"));
    EXPECT_EQ(cell(*window, 1, SendWindow::Outcome), QStringLiteral("失敗"));
    EXPECT_EQ(control.held.count("O3000.NC"), 1u);
}

// ---- a real share and the history ----------------------------------------------------------

class SendToShareTest : public SendWindowTest {
protected:
    // The window with the program's own channels: a folder profile writes into C:\OUT.
    std::unique_ptr<SendWindow> openOnShare()
    {
        tree.mkdir("c/OUT");
        MachineProfiles all;
        MachineProfile share = folderProfile();
        share.name = "SHARE";
        all.profiles = {share};
        auto window = std::make_unique<SendWindow>(main, *services, std::move(all),
                                                   machineChannelMaker(*services));
        window->show();
        return window;
    }
};

// Each program sent is in the history under the profile's name, with the digest of the bytes
// the share holds now.
TEST_F(SendToShareTest, send_recordsEveryProgramWithTheDigestOfWhatTheShareHolds)
{
    services->history = HistoryPlace{(tree.root() / "state/vorpel/history.sqlite3").string()};
    dialogs.expectMessage(DialogButton::Ok);
    auto window = openOnShare();

    window->SendButtonClick();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("完了"));
    TransferHistory history(*services->history);
    const std::vector<TransferRecord> transfers = history.transfers({}, true);
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].command, "send");
    EXPECT_EQ(transfers[0].invocation, "vorpel");
    EXPECT_EQ(transfers[0].destinationProgram, "SHARE");
    EXPECT_EQ(transfers[0].listProgram, "C:\\JOB.LST");
    ASSERT_EQ(transfers[0].files.size(), 3u);
    for (const RecordedFile& file : transfers[0].files) {
        const std::string name = file.programPath.substr(file.programPath.rfind('\\') + 1);
        SCOPED_TRACE(name);
        EXPECT_EQ(file.sha256, sha256Hex(readC("OUT/" + name)));
    }
}

// A history that cannot take the record is told after the end box, and the send is still
// reported as the success it was.
TEST_F(SendToShareTest, send_whenTheHistoryCannotBeWritten_saysSoAfterTheEndBox)
{
    tree.write("state/vorpel", "a file where the history's folder should be");
    services->history = HistoryPlace{(tree.root() / "state/vorpel/history.sqlite3").string()};
    dialogs.expectMessage(DialogButton::Ok);
    dialogs.expectMessage(DialogButton::Ok);
    auto window = openOnShare();

    window->SendButtonClick();

    EXPECT_EQ(readC("OUT/O2000.NC"), readC("NC/O2000.NC"));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("機械へ送信しました。\n送信 3、既存のまま 0、失敗 0、未送信 0"));
    EXPECT_THAT(dialogs.messages[1].text.toStdString(), HasSubstr("転送履歴"));
    EXPECT_EQ(dialogs.messages[1].caption, QStringLiteral("転送履歴"));
    EXPECT_EQ(dialogs.messages[1].icon, MessageIcon::Warning);
}

// ---- the password --------------------------------------------------------------------------

// A control refusing the login without a password gets one typed by the user, tried once on a
// new connection; the password appears in no box.
TEST_F(SendWindowTest, login_refusedWithoutPassword_asksOnceAndSendsWithTheTypedOne)
{
    control.password = "s3cret-word";
    dialogs.expectPassword(QStringLiteral("s3cret-word"));
    dialogs.expectMessage(DialogButton::Ok);
    auto window = openWindow();

    window->SendButtonClick();

    EXPECT_THAT(control.logins,
                ElementsAre(std::nullopt, std::optional<std::string>("s3cret-word")));
    EXPECT_EQ(control.held.size(), 3u);
    ASSERT_EQ(dialogs.passwords.size(), 1u);
    EXPECT_THAT(dialogs.passwords[0].label.toStdString(), HasSubstr("cnc@control"));
    EXPECT_THAT(dialogs.passwords[0].label.toStdString(), HasSubstr("530 Login incorrect."));
    for (const MessageRequest& box : dialogs.messages)
        EXPECT_FALSE(box.text.contains(QStringLiteral("s3cret"))) << box.text.toStdString();
}

TEST_F(SendWindowTest, login_refusedAgainOrPromptCancelled_endsWithTheLoginFailureAndNoThirdTry)
{
    const struct {
        const char* name;
        std::optional<QString> typed;
        std::size_t logins;
    } cases[] = {
        {"wrong password typed", QStringLiteral("wrong"), 2},
        {"prompt cancelled", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        control = ControlState{};
        control.password = "right";
        dialogs.messages.clear();
        dialogs.expectPassword(c.typed);
        dialogs.expectMessage(DialogButton::Ok);
        auto window = openWindow();

        window->SendButtonClick();

        EXPECT_EQ(control.logins.size(), c.logins);
        EXPECT_TRUE(control.held.empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_THAT(dialogs.messages[0].text.toStdString(),
                    HasSubstr("機械との接続に失敗しました。\n530 Login incorrect."));
        EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("未完了"));
        EXPECT_TRUE(window->isVisible());
    }
}

// ---- what the user reads ---------------------------------------------------------------------

TEST(SendEndBox, countsEachFateAndNamesTheFailures)
{
    const auto program = [](const char* name, SendFate fate, const char* message = "") {
        SentProgram p;
        p.targetName = name;
        p.fate = fate;
        p.message = message;
        return p;
    };
    const struct {
        const char* name;
        SendReport report;
        QString text;
        QString caption;
        bool complete;
    } cases[] = {
        {"all sent",
         {{},
          false,
          false,
          std::nullopt,
          {program("A", SendFate::Sent), program("B", SendFate::Sent)},
          {}},
         QStringLiteral("機械へ送信しました。\n送信 2、既存のまま 0、失敗 0、未送信 0"),
         QStringLiteral("完了"),
         true},
        {"one kept at the user's word",
         {{},
          false,
          false,
          std::nullopt,
          {program("A", SendFate::Sent), program("B", SendFate::Kept)},
          {}},
         QStringLiteral("機械へ送信しました。\n送信 1、既存のまま 1、失敗 0、未送信 0"),
         QStringLiteral("完了"),
         true},
        {"one failed, the rest not reached",
         {{},
          false,
          false,
          std::nullopt,
          {program("A", SendFate::Sent), program("B", SendFate::Failed, "読み返しが一致しません。"),
           program("C", SendFate::NotSent)},
          {}},
         QStringLiteral(
             "送信出来なかったプログラムが有ります。\n送信 1、既存のまま 0、失敗 1、未送信 1\n\n"
             "B: 読み返しが一致しません。"),
         QStringLiteral("未完了"),
         false},
        {"connection lost",
         {{},
          false,
          false,
          ChannelError{ChannelErrorKind::Connect, "接続出来ません。"},
          {program("A", SendFate::NotSent)},
          {}},
         QStringLiteral("機械との接続に失敗しました。\n接続出来ません。\n送信 0、既存のまま "
                        "0、失敗 0、未送信 1"),
         QStringLiteral("未完了"),
         false},
        {"refused by the preflight",
         {{}, true, false, std::nullopt, {}, {}},
         QStringLiteral("送信前の確認で拒否されたプログラムが有ります。\n何も送信していません。"),
         QStringLiteral("未完了"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SendEndBox box = sendEndBox(c.report);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.complete, c.complete);
    }
}

TEST(ShownPlain, writesControlCharactersOutAndKeepsTheRest)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("O1000.NC"), QStringLiteral("O1000.NC")},
        {QStringLiteral("加工 <b>&amp;</b>"), QStringLiteral("加工 <b>&amp;</b>")},
        {QString::fromUtf8("a\x1b[31mb"), QStringLiteral("a^[[31mb")},
        {QString::fromUtf8("cr\rtab\tdel\x7f"), QStringLiteral("cr^Mtab^Idel^?")},
        {QString(QChar(0x9b)) + QStringLiteral("2J"), QStringLiteral("<9B>2J")},
        {QStringLiteral("two\nlines"), QStringLiteral("two^Jlines")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownPlain(c.in), c.out) << c.in.toStdString();
    // A control's reply keeps its lines, never its other control characters.
    EXPECT_EQ(shownPlain(QStringLiteral("550 a\r\n550 b"), LineBreaks::Keep),
              QStringLiteral("550 a^M\n550 b"));
}

} // namespace
} // namespace vorpel::test
