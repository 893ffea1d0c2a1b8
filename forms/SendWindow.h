#pragma once
// The send window ("機械へ送信"): the machine profiles of the settings file to choose from, the
// preflight's table for the loaded list under the chosen profile, and the send itself, with its
// progress, the replace question, a password prompt when the control refuses the login, and the
// end box telling what was sent, kept and failed.
#include "machine/MachineChannel.h"
#include "machine/MachineProfile.h"
#include "machine/SendEngine.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace Ui {
class SendWindow;
}

namespace vorpel {

class MainWindowPort;
struct Services;

// Makes the channel a send goes over; error says why when it cannot. The window asks for one
// channel per attempt (a second after a password was typed).
using ChannelMaker = std::function<std::unique_ptr<MachineChannel>(
    const MachineProfile& profile, const ChannelCredentials& credentials, ChannelError& error)>;

// The programs of the loaded list as the scan finds them: those found, with their host paths,
// and the program paths of those missing, in the list's order.
struct ListedPrograms {
    std::vector<SendSource> found;
    std::vector<std::string> missing;
};

// The end box of a send: text, caption and icon, from what the engine reports.
struct SendEndBox {
    QString text;
    QString caption;
    bool complete = false; // every program sent (or kept at the user's word)
};
SendEndBox sendEndBox(const SendReport& report);

class SendWindow : public QDialog {
    Q_OBJECT
public:
    // profiles: what the settings file holds; makeChannel: where each send's channel comes from.
    SendWindow(MainWindowPort& main, Services& services, MachineProfiles profiles,
               ChannelMaker makeChannel, QWidget* parent = nullptr);
    ~SendWindow() override;

    void FormShow();           // placed over the main window; the list scanned and checked
    void ProfileBoxChange();   // another profile: its preflight
    void RefreshButtonClick(); // the list's files read again and checked again
    void SendButtonClick();    // the send
    void CloseButtonClick();

    // The columns of the preflight's table: what each program is and how it was judged, what
    // became of it in the send, and why (the long texts, last, given the rest of the width).
    enum Column { Listed, Target, ONumber, Bytes, Verdict, Outcome, Reason, ColumnCount };

    QComboBox* ProfileBox = nullptr;
    QLabel* DestinationLabel = nullptr;
    QLabel* ProfileErrorsLabel = nullptr;
    QTableWidget* PreflightTable = nullptr;
    QLabel* SummaryLabel = nullptr;
    QPushButton* RefreshButton = nullptr;
    QPushButton* SendButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const MachineProfile* chosenProfile() const;
    void refreshPreflight();
    void showRows(const std::vector<PreflightRow>& rows);
    void showOutcome(std::size_t index, const SentProgram& program);
    void startSend();
    SendReport sendOnce(const MachineProfile& profile, const ChannelCredentials& credentials,
                        bool& made);
    std::optional<std::string> askPassword(const MachineProfile& profile,
                                           const ChannelError& refusal);

    MainWindowPort& main_;
    Services& services_;
    MachineProfiles profiles_;
    ChannelMaker makeChannel_;
    std::unique_ptr<Ui::SendWindow> ui_;
    ListedPrograms listed_;
    std::vector<PreflightRow> rows_;
    std::size_t programsDone_ = 0;
};

// The channels of the program: a folder, FTP or RS-232 as the profile says, with the
// credentials given.
ChannelMaker machineChannelMaker(Services& services);

// The profiles of the settings file the program read at start.
MachineProfiles settingsProfiles(const Services& services);

// The main window's "機械へ送信…": with an empty list a box saying why, else the window.
void runSendCommand(MainWindowPort& main, Services& services, ChannelMaker makeChannel);

} // namespace vorpel
