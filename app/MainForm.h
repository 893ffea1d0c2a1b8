#pragma once
// The main window TForm1: owns the shared state, shows the link list, and carries every
// command of the program.
#include "app/LinkListModel.h"
#include "core/AppState.h"
#include "forms/MainWindowPort.h"
#include "platform/Services.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;

namespace Ui {
class TForm1;
}

namespace vorpel {

class TForm2;
class TUser;
class TForm3;
class TForm4;
class TPlusForm;
class FindDialog;

class TForm1 : public QMainWindow, public MainWindowPort {
    Q_OBJECT
public:
    explicit TForm1(Services& services, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up: settings, filter, label, caption, then the command line (arguments without
    // the program name, as the system passed them).
    void FormCreate(const QStringList& arguments);
    // The secondary windows, created after this one.
    void attachWindows(TForm2& form2, TUser& user, TForm3& form3, TForm4& form4,
                       TPlusForm& plusForm);
    // What makes the secondary windows when a command first needs one (when they were not made
    // at start).
    void setWindowMaker(std::function<void()> maker) { windowMaker_ = std::move(maker); }

    // MainWindowPort
    QWidget& window() override { return *this; }
    AppState& state() override { return state_; }
    const LinkLines& shownLines() const override { return model_.lines(); }
    int selectedLine() const override;
    void selectLineQuietly(int index) override;
    void RememberWindowRect() override;
    void LoadLinkFile(const std::string& path) override;
    std::string linkFileEditText() const override;
    void setLinkFileEditText(const std::string& text) override;

    // Commands and events, named as the controls they belong to.
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void ListBox1Click();
    void ListBox1DblClick();
    void FileExit1Click();
    void MenuFileClick(int slotIndex);
    void DeskTop_setClick();
    void SendTo_setClick();
    void User_opClick();
    void Send_machineClick(); // "機械へ送信…": the send window for the loaded list
    void Menu_hpClick();
    void Menu_addClick();
    void Menu_verClick();
    // Files dropped from the file manager (host paths).
    void WMDropFiles(const QStringList& hostPaths);
    // Every close request; writes the settings and allows the close.
    bool FormCloseQuery();
    // A close that nobody can answer (a termination signal, the end of the session): the
    // settings are written as at every close, but a failure goes to standard error instead of
    // into a box the program would wait behind. Closes once; false when the settings could not
    // be written.
    bool closeAtSessionEnd();

    void ReadSettings();
    void WriteSettings();
    void BuildFilterText();
    void AddRecentFile(const std::string& path);
    void RefreshRecentMenu();
    void OpenDocument(const std::string& path);
    void CreateShortcut(int kind, const std::string& linkName, const std::string& workDir,
                        const std::string& targetPath);

    // Controls, for the commands' tests.
    Ui::TForm1& ui() { return *ui_; }
    QString label1Text() const;
    const LinkLines& ListBox2() const { return ListBox2_; }
    int horizontalExtent() const { return model_.horizontalExtent(); }
    QAction* recentAction(int slotIndex) const
    {
        return recentActions_[static_cast<std::size_t>(slotIndex)];
    }
    Services& services() { return services_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectControls();
    // text lies in owner's bytes, or is a literal.
    void setLabel(std::string_view text, const LinkLines& owner = LinkLines());
    void applyOuterGeometry();
    // Applies the outer size once the window system has told the frame: a window manager tells
    // it after the window appears (a move or resize event), a system that frames the window
    // itself already when it is shown; a close before then would store the size with the
    // frame added twice, and the window would grow at every start.
    void adoptFrame();
    void runGuarded(const std::function<void()>& command);
    std::string hostToProgramPath(const QString& hostPath) const;

    Services& services_;
    std::unique_ptr<Ui::TForm1> ui_;
    AppState state_;
    LinkListModel model_;
    LinkLines
        ListBox2_; // raw lines of the last LoadLinkFile, seen by nobody; shares its bytes with ListBox1
    std::array<QAction*, 5> recentActions_{};
    std::unique_ptr<FindDialog> findDialog_;

    // What LabeledEdit1 shows and the bytes it stands for, so that a path whose bytes do not
    // decode cleanly comes back unchanged while the user has not edited it.
    std::string linkEditBytes_;
    QString linkEditShown_;
    // Label1's whole text, a view into the lines it was taken from (kept alive here); the label
    // itself shows what fits on a screen.
    LinkLines label1Owner_;
    std::string_view label1Text_;

    // The outer size the settings asked for; applied again once the window system has
    // reported the frame, so a restored window keeps its size from run to run.
    QSize requestedOuterSize_{640, 540};
    bool frameKnown_ = false;
    ScreenPoint storedPlace_{10, 10}; // the place the settings gave at start
    bool shownOnce_ = false;
    bool quietSelection_ = false; // the program is moving the selection: no click event
    bool endingSession_ = false;  // closeAtSessionEnd has begun: no box at the close
    bool closedAtSessionEnd_ = false;
    bool settingsWrittenAtSessionEnd_ = true;

    void needWindows();
    FindDialog& findDialog();

    std::function<void()> windowMaker_;
    TForm2* form2_ = nullptr;
    TUser* user_ = nullptr;
    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;
    TPlusForm* plusForm_ = nullptr;
};

} // namespace vorpel
