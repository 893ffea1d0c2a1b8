/*
 * Shows the programs of the loaded list with their check under a chosen machine profile, and sends
 * them. A scan fills listed_, the check makes rows_ from its found programs, and the table draws
 * rows_ first and the missing programs below, so an index into rows_ is also a table row. Drawing
 * the table also decides whether the send button is enabled, and the send starts only while it is.
 * A send scans again, makes one channel per attempt, fills in each program's result as it ends,
 * and reduces the engine's report to one end box.
 */
#include "forms/SendWindow.h"

#include "core/Scan.h"
#include "forms/FormPlacement.h"
#include "forms/HistoryRecording.h"
#include "forms/MainWindowPort.h"
#include "forms/SendUiQt.h"
#include "machine/ChannelFactory.h"
#include "machine/MachineWords.h"
#include "platform/Codec.h"
#include "platform/CommandBoundary.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "system/FileNamespace.h"
#include "ui_SendWindow.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>

namespace vorpel {
namespace {

const QString kCaption = QStringLiteral("機械へ送信");
const QString kNotCompleted = QStringLiteral("未完了");

// A name from outside, on one line.
QString nameText(const std::string& text)
{
    // The default, Escape, applies here: a line feed (0x0A) in a name shows as "^J".
    return shownPlain(QString::fromStdString(text));
}

// A message from outside (a control's reply, a finding), whose lines stay lines.
QString messageText(const std::string& text)
{
    // Keep lets only the line feed through; a tab in a reply still shows as "^I".
    return shownPlain(QString::fromStdString(text), LineBreaks::Keep);
}

QString verdictText(PreflightVerdict verdict)
{
    switch (verdict) {
    case PreflightVerdict::Ok:
        return QStringLiteral("ok");
    case PreflightVerdict::Warning:
        return QStringLiteral("警告");
    case PreflightVerdict::Refused:
        return QStringLiteral("拒否");
    }
    // Reached only by a value outside the cases above, which then shows as an empty cell; fateText
    // ends the same way.
    return {};
}

QString fateText(SendFate fate)
{
    switch (fate) {
    case SendFate::Sent:
        return QStringLiteral("送信済み");
    case SendFate::Kept:
        return QStringLiteral("既存のまま");
    case SendFate::Failed:
        return QStringLiteral("失敗");
    case SendFate::NotSent:
        return QStringLiteral("未送信");
    }
    return {};
}

// Findings without a message are skipped before the join, so they leave no stray separator: "a",
// "" and "b" give "a / b".
QString reasonText(const PreflightRow& row)
{
    QStringList reasons;
    for (const PreflightFinding& finding : row.findings) {
        if (!finding.message.empty())
            reasons << messageText(finding.message);
    }
    return reasons.join(QStringLiteral(" / "));
}

// The result is gathered by the two callbacks while the scan runs, not taken from its return
// value, which serves only for the spelling of the paths.
ListedPrograms scanList(const MainWindowPort& main, const FileNamespace& files)
{
    ListedPrograms listed;
    ScanServices scan;
    scan.fileExists = [&](const std::string& path) {
        const std::optional<std::string> host = files.resolveFile(path);
        // Records the hit as a side effect, so found grows in the order of the scan's questions,
        // one entry for each path that resolves.
        if (host)
            listed.found.push_back(SendSource{path, *host});
        return host.has_value();
    };
    scan.reportMissing = [&](const std::string& path) { listed.missing.push_back(path); };
    // The history records each program as the list spells it; the lookups use the scan's own.
    const std::vector<std::string> spelled =
        splitFoundFiles(runScanAsListed(main.shownLines(), scan).listedFiles);
    // Pairs the two lists by position and stops at the shorter: with three found and two spelled,
    // the third keeps the listedPath it was made with.
    for (std::size_t i = 0; i < listed.found.size() && i < spelled.size(); ++i)
        listed.found[i].listedPath = spelled[i];
    return listed;
}

// The fill comes before the reset because the characters can be reached only while the optional
// still holds the string. An optional without a value is left as it is.
void overwrite(std::optional<std::string>& secret)
{
    if (secret) {
        std::fill(secret->begin(), secret->end(), '\0');
        secret.reset();
    }
}

} // namespace

// Counts the fates first, then lets the gravest condition choose the wording: refusal, connection,
// stop, unsent programs, success. Three sent and one failed give the caption 未完了, the counts 3, 0,
// 1, 0, and after an empty line the failed program's name and message.
SendEndBox sendEndBox(const SendReport& report)
{
    std::size_t sent = 0, kept = 0, failed = 0, notSent = 0;
    QStringList failures;
    for (const SentProgram& program : report.programs) {
        switch (program.fate) {
        case SendFate::Sent:
            ++sent;
            break;
        case SendFate::Kept:
            ++kept;
            break;
        case SendFate::Failed:
            ++failed;
            failures << QStringLiteral("%1: %2").arg(nameText(program.targetName),
                                                     messageText(program.message));
            break;
        case SendFate::NotSent:
            ++notSent;
            break;
        }
    }
    const QString counts = QStringLiteral("送信 %1、既存のまま %2、失敗 %3、未送信 %4")
                               .arg(sent)
                               .arg(kept)
                               .arg(failed)
                               .arg(notSent);

    SendEndBox box;
    // A refusal leaves before the counts are added, since the text already says that nothing was
    // sent.
    if (report.refused) {
        box.text = QStringLiteral("送信前の確認で拒否されたプログラムが有ります。\n"
                                  "何も送信していません。");
        box.caption = kNotCompleted;
        return box;
    }
    QStringList lines;
    // A lost connection also leaves programs failed or unsent, so it is tested before them to name
    // the cause; likewise a stop by the user.
    if (report.connection) {
        lines << QStringLiteral("機械との接続に失敗しました。")
              << messageText(report.connection->message);
        box.caption = kNotCompleted;
    } else if (report.cancelled) {
        lines << QStringLiteral("機械への送信を中止しました。");
        box.caption = QStringLiteral("中止");
    } else if (failed > 0 || notSent > 0) {
        lines << QStringLiteral("送信出来なかったプログラムが有ります。");
        box.caption = kNotCompleted;
    } else {
        lines << QStringLiteral("機械へ送信しました。");
        box.caption = QStringLiteral("完了");
        // Kept programs do not stand in the way: two sent and one kept is complete. startSend
        // closes the window on this flag.
        box.complete = true;
    }
    lines << counts;
    if (!failures.isEmpty())
        lines << QString() << failures;
    box.text = lines.join(QLatin1Char('\n'));
    return box;
}

SendWindow::SendWindow(MainWindowPort& main, Services& services, MachineProfiles profiles,
                       ChannelMaker makeChannel, QWidget* parent)
    : QDialog(parent), main_(main), services_(services), profiles_(std::move(profiles)),
      makeChannel_(std::move(makeChannel)), ui_(std::make_unique<Ui::SendWindow>())
{
    ui_->setupUi(this);
    // The public pointers only alias widgets that setupUi has just made as children of this
    // dialog; they are null before that and are not to be deleted through here.
    ProfileBox = ui_->ProfileBox;
    DestinationLabel = ui_->DestinationLabel;
    ProfileErrorsLabel = ui_->ProfileErrorsLabel;
    PreflightTable = ui_->PreflightTable;
    SummaryLabel = ui_->SummaryLabel;
    RefreshButton = ui_->RefreshButton;
    SendButton = ui_->SendButton;
    CloseButton = ui_->CloseButton;

    PreflightTable->setColumnCount(ColumnCount);
    PreflightTable->setHorizontalHeaderLabels({QStringLiteral("対象"), QStringLiteral("送信名"),
                                               QStringLiteral("O番号"), QStringLiteral("バイト数"),
                                               QStringLiteral("判定"), QStringLiteral("結果"),
                                               QStringLiteral("理由")});
    PreflightTable->verticalHeader()->setVisible(false);
    // The reasons are the long texts: the columns before them take what they need, the
    // reasons, last, the rest of the width (the whole text in each cell's tool tip).
    PreflightTable->horizontalHeader()->setStretchLastSection(true);

    // One entry per profile in the vector's order, because chosenProfile uses the box's index
    // directly as an index into profiles_.profiles. The word's length is passed along, so no
    // closing NUL is needed.
    for (const MachineProfile& profile : profiles_.profiles)
        ProfileBox->addItem(QStringLiteral("%1 (%2)").arg(
            nameText(profile.name),
            QString::fromUtf8(channelWord(profile.channel).data(),
                              qsizetype(channelWord(profile.channel).size()))));
    QStringList errors;
    for (const ProfileError& error : profiles_.errors)
        errors << QStringLiteral("使えない設定 [Machine.%1]: %2")
                      .arg(nameText(error.profile), messageText(error.message));
    ProfileErrorsLabel->setText(errors.join(QLatin1Char('\n')));
    ProfileErrorsLabel->setVisible(!errors.isEmpty());

    // Connected after the box is filled: the first item added to an empty combo box moves its
    // index from -1 to 0, and the signal would start a check before the list has been scanned.
    connect(ProfileBox, &QComboBox::currentIndexChanged, this, [this] { ProfileBoxChange(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { RefreshButtonClick(); });
    connect(SendButton, &QPushButton::clicked, this, [this] { SendButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
}

// Defined here because the header only declares Ui::SendWindow, and unique_ptr needs the whole
// type to delete it.
SendWindow::~SendWindow() = default;

void SendWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Those must not move the window or scan the list again.
    if (!event->spontaneous())
        FormShow();
}

void SendWindow::FormShow()
{
    centreOver(*this, main_.state().WindowRect, main_.window());
    // Uses the button's own handler, so opening the window scans and checks exactly as a press
    // does.
    RefreshButtonClick();
    ProfileBox->setFocus();
}

// Null when the box has no current entry, as with no usable profile. The pointer goes into
// profiles_, which is not changed after the constructor.
const MachineProfile* SendWindow::chosenProfile() const
{
    const int index = ProfileBox->currentIndex();
    if (index < 0 || index >= int(profiles_.profiles.size()))
        return nullptr;
    return &profiles_.profiles[std::size_t(index)];
}

void SendWindow::ProfileBoxChange()
{
    // The files found do not depend on the profile, so listed_ is used again without a scan.
    runCommand(services_.dialogs, this, [this] { refreshPreflight(); });
}

void SendWindow::RefreshButtonClick()
{
    runCommand(services_.dialogs, this, [this] {
        // The scan must come first, as refreshPreflight reads listed_.
        listed_ = scanList(main_, services_.files);
        refreshPreflight();
    });
}

void SendWindow::CloseButtonClick()
{
    close();
}

// Rebuilds rows_ from listed_ for the chosen profile and redraws. Without a profile rows_ stays
// empty, yet the missing programs are still drawn, since showRows takes them from listed_.
void SendWindow::refreshPreflight()
{
    const MachineProfile* profile = chosenProfile();
    DestinationLabel->setText(profile ? nameText(profileDestination(*profile, services_.files))
                                       : QString());
    rows_.clear();
    if (profile) {
        // The very reading, framing and checking the send does before it sends anything.
        const std::string listProgram = main_.linkFileEditText();
        rows_ = prepareSend(*profile, services_.files, listed_.found, profile->join, listProgram,
                            services_.files.resolve(listProgram).value_or(""))
                    .rows;
    }
    showRows(rows_);
}

// The rows given are followed by listed_.missing, so listed_ must belong to the same scan: two
// rows and one missing program fill table rows 0 and 1, then 2. The summary and the send button
// follow from the same counts.
void SendWindow::showRows(const std::vector<PreflightRow>& rows)
{
    PreflightTable->clearContents();
    PreflightTable->setRowCount(int(rows.size() + listed_.missing.size()));
    const auto put = [this](int row, Column column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        if (column == ONumber || column == Bytes)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(text);
        // The table takes ownership of the item and deletes the one it replaces.
        PreflightTable->setItem(row, column, item);
    };
    std::size_t ok = 0, warned = 0, refused = 0;
    int at = 0;
    for (const PreflightRow& row : rows) {
        put(at, Listed, nameText(row.listed));
        put(at, Target, nameText(row.targetName));
        // Padded to four digits: 12 shows as O0012, while 12345 stays O12345. A program without a
        // number gets an empty cell.
        put(at, ONumber,
            row.oNumber ? QStringLiteral("O%1").arg(*row.oNumber, 4, 10, QLatin1Char('0'))
                        : QString());
        put(at, Bytes, QString::number(row.bytes));
        put(at, Verdict, verdictText(row.verdict));
        put(at, Reason, reasonText(row));
        put(at, Outcome, QString());
        // The conditional picks one of the three counters itself, and the increment acts on it.
        // Whatever is neither Ok nor Warning counts as refused, and so blocks the send.
        ++(row.verdict == PreflightVerdict::Ok            ? ok
               : row.verdict == PreflightVerdict::Warning ? warned
                                                          : refused);
        ++at;
    }
    // A listed program that is not there cannot be sent: the list would reach the control with
    // a hole in it, so it refuses the send like any other refused row.
    for (const std::string& path : listed_.missing) {
        // These paths come straight from the scan as CP932 bytes and are decoded here; nameText
        // would read them as UTF-8.
        put(at, Listed, shownPlain(decodeCp932(path)));
        put(at, Target, QString());
        put(at, ONumber, QString());
        put(at, Bytes, QString());
        put(at, Verdict, verdictText(PreflightVerdict::Refused));
        put(at, Reason, QStringLiteral("ファイルが有りません。"));
        put(at, Outcome, QString());
        ++refused;
        ++at;
    }
    PreflightTable->resizeColumnsToContents();

    const MachineProfile* profile = chosenProfile();
    QString summary;
    if (!profile) {
        summary = profiles_.errors.empty()
            ? QStringLiteral("設定ファイルに機械の設定 [Machine.名前] が有りません。")
            : QStringLiteral("使える機械の設定が有りません。");
    } else if (at == 0) {
        summary = QStringLiteral("送信するプログラムがリストに有りません。");
    } else {
        // The total takes in the missing programs: two ok and one missing give 3, 2, 0, 1.
        summary = QStringLiteral("プログラム %1: ok %2、警告 %3、拒否 %4")
                      .arg(at)
                      .arg(ok)
                      .arg(warned)
                      .arg(refused);
        if (refused > 0)
            summary += QStringLiteral("\n拒否されたプログラムが有るため送信出来ません。"
                                      "直してから再確認して下さい。");
    }
    SummaryLabel->setText(summary);
    // Warnings do not hold the send back; one refused or missing program does, as does an empty
    // list or no profile. startSend relies on this state.
    SendButton->setEnabled(profile && at > 0 && refused == 0);
}

// Relies on programs being reported in the order of rows_. An index past the end is ignored, so
// the missing programs' rows below are not touched. On a second attempt the new item replaces the
// first one's result.
void SendWindow::showOutcome(std::size_t index, const SentProgram& program)
{
    if (index >= rows_.size())
        return;
    auto* item = new QTableWidgetItem(fateText(program.fate));
    const QString why = messageText(program.message);
    item->setToolTip(why.isEmpty() ? item->text() : why);
    PreflightTable->setItem(int(index), Outcome, item);
    PreflightTable->resizeColumnToContents(Outcome);
}

void SendWindow::SendButtonClick()
{
    runCommand(services_.dialogs, this, [this] { startSend(); });
}

// Makes one attempt with its own channel and progress window. A failure to make the channel and a
// failure to connect both arrive in report.connection; made tells the caller which it was.
SendReport SendWindow::sendOnce(const MachineProfile& profile,
                                const ChannelCredentials& credentials, bool& made)
{
    ChannelError error;
    std::unique_ptr<MachineChannel> channel = makeChannel_(profile, credentials, error);
    made = channel != nullptr;
    SendReport report;
    if (!channel) {
        report.connection = error;
        return report;
    }

    SendOptions options;
    options.history = services_.history;
    options.invocation = "vorpel";
    options.listProgram = main_.linkFileEditText();
    options.listHost = services_.files.resolve(options.listProgram).value_or("");

    // Its destructor closes the progress window too, so the window does not stay up if
    // sendPrograms throws.
    QtSendUi face(services_.dialogs, this);
    // Each attempt starts again at the first table row.
    programsDone_ = 0;
    face.onProgramDone = [this](const SentProgram& program) {
        showOutcome(programsDone_++, program);
    };
    face.connecting(channel->destination());
    report = sendPrograms(profile, *channel, services_.files, listed_.found, options, face);
    // Must come before the question below: closing carries over a stop pressed after the last
    // progress call, which stopRequested would otherwise not know of.
    face.closeProgress();
    if (face.stopRequested())
        report.cancelled = true;
    return report;
}

// Returns nothing when the user declines. With no user in the profile the prompt names
// "anonymous".
std::optional<std::string> SendWindow::askPassword(const MachineProfile& profile,
                                                   const ChannelError& refusal)
{
    PasswordRequest request;
    request.owner = this;
    request.title = kCaption;
    const QString user =
        profile.ftp.user.empty() ? QStringLiteral("anonymous") : nameText(profile.ftp.user);
    request.label = QStringLiteral("%1 にログイン出来ませんでした。\n%2\n\n%3@%4 のパスワード(&P):")
                        .arg(nameText(profile.name), messageText(refusal.message), user,
                             nameText(profile.ftp.host));
    std::optional<QString> typed = services_.dialogs.password(request);
    if (!typed)
        return std::nullopt;
    QByteArray bytes = typed->toUtf8();
    std::string password(bytes.constData(), std::size_t(bytes.size()));
    // The UTF-8 bytes and the typed text are both overwritten before returning; the returned
    // string is left to the caller, which does the same once the attempt is over.
    bytes.fill('\0');
    typed->fill(QChar(u'\0'));
    return password;
}

void SendWindow::startSend()
{
    const MachineProfile* chosen = chosenProfile();
    // SendButtonClick is public and can be called without a press, so the button's state is tested
    // here as well.
    if (!chosen || !SendButton->isEnabled())
        return;
    const MachineProfile profile = *chosen;
    // The files may have changed since they were checked: the engine checks them again, and
    // the table shows what it found.
    listed_ = scanList(main_, services_.files);
    if (!listed_.missing.empty()) {
        // Redraws with the new scan, which shows the missing programs and disables the button. No
        // channel has been made yet.
        refreshPreflight();
        showMessageBox(services_.dialogs, this,
                       QStringLiteral("リストのファイルが有りません。\n何も送信していません。"),
                       kNotCompleted, MessageIcon::Warning);
        return;
    }

    ChannelCredentials credentials;
    bool made = false;
    SendReport report = sendOnce(profile, credentials, made);
    // A control that refuses the login without a password given (none in ~/.netrc) gets one
    // typed by the user, tried once; it is kept nowhere.
    if (made && report.connection && report.connection->kind == ChannelErrorKind::Login
        && report.programs.end()
            == std::find_if(report.programs.begin(), report.programs.end(),
                            [](const SentProgram& p) { return p.fate != SendFate::NotSent; })) {
        credentials.password = askPassword(profile, *report.connection);
        if (credentials.password) {
            // The second report replaces the first whole, and another refused login goes to the
            // end box without a new prompt. If the user declines, the first report stands.
            report = sendOnce(profile, credentials, made);
            overwrite(credentials.password);
        }
    }

    // Empty when no check was reported, as when the channel could not be made; the earlier rows
    // then stay.
    if (!report.preflight.empty())
        rows_ = report.preflight;
    // Redrawn only on refusal, because showRows blanks the result column and would wipe what
    // showOutcome wrote during the send.
    if (report.refused)
        showRows(rows_);

    const SendEndBox end = sendEndBox(report);
    showMessageBox(services_.dialogs, this, end.text, end.caption,
                   end.complete ? MessageIcon::Information : MessageIcon::Warning);
    // Told separately from the end box, since the record can fail although the programs were sent.
    if (!report.recordMessage.empty())
        showHistoryFailure(services_, this, report.recordMessage);
    // Closed last, as the boxes above have this window as owner. After anything less than a
    // complete send it stays open with the results in its table.
    if (end.complete)
        close();
}

ChannelMaker machineChannelMaker(Services& services)
{
    // Holds a reference to the file service alone, which must outlive the maker and its copies.
    return [&files = services.files](const MachineProfile& profile,
                                     const ChannelCredentials& credentials, ChannelError& error) {
        return makeChannel(profile, files, credentials, error);
    };
}

MachineProfiles settingsProfiles(const Services& services)
{
    // Parsed anew on each call, so each send window gets the settings as they stand when it opens.
    return readMachineProfiles(services.settings.serialize());
}

void runSendCommand(MainWindowPort& main, Services& services, ChannelMaker makeChannel)
{
    if (main.shownLines().empty()) {
        showMessageBox(
            services.dialogs, &main.window(),
            QStringLiteral("機械へ送信出来ません。\n送信するリンクファイルを読み込んで下さい。"),
            kNotCompleted, MessageIcon::Information);
        return;
    }
    // Comes before the window is shown, because FormShow centres it over the rectangle kept in the
    // main window's state.
    main.RememberWindowRect();
    SendWindow window(main, services, settingsProfiles(services), std::move(makeChannel),
                      &main.window());
    // Returns when the dialog is closed, so main and services need only outlive this call.
    window.exec();
}

} // namespace vorpel
