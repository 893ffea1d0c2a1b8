#pragma once
// The join window PlusForm ("ﾌｧｲﾙ結合") and the main window's join command: the files the scan
// found are listed, the user names the output (with a history of 20 names kept in NAME.lst),
// and the text of every file is appended to it, in list order.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;

namespace Ui {
class TPlusForm;
}

namespace vorpel {

class MainWindowPort;
class TForm2;
struct Services;

class TPlusForm : public QDialog {
    Q_OBJECT
public:
    TPlusForm(MainWindowPort& main, Services& services, QWidget* parent = nullptr);
    ~TPlusForm() override;

    // Centred over the main window; the join list from FoundFiles; the history from NAME.lst.
    void FormShow();
    void ComboBox1Change();
    // A character typed into the name field; true when it was consumed (Enter that started the
    // join, or a refused character).
    bool ComboBox1KeyPress(const QKeyEvent& event);
    void Button1Click(); // the join
    void Button2Click(); // close without joining
    // Every close: NAME.lst written, the screen saver allowed again.
    void FormClose();

    QLabel* Label1 = nullptr;
    QListView* ListBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    // The join list (ListBox1's items) and the name history (ComboBox1's list), code page 932.
    const std::vector<std::string>& joinList() const { return joinList_; }
    const std::vector<std::string>& nameHistory() const { return history_; }
    // The item of ListBox1 selected last (-1 for none).
    int selectedJoinItem() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The join engine's questions and progress, answered and shown by this window.
    class JoinFace;

    void join();
    void loadNameList();
    void saveNameList();
    void showHistory(const QString& text);
    void backToNameEntry();
    bool typedName(std::string& out);

    MainWindowPort& main_;
    Services& services_;
    std::unique_ptr<Ui::TPlusForm> ui_;
    QStringListModel* joinModel_ = nullptr;
    std::vector<std::string> joinList_;
    std::vector<std::string> joinListed_; // the same files as the list spells them (the history's)
    std::vector<std::string> history_;
};

// The main window's "全ﾌｧｲﾙ結合": the scan, then the join window when something was found.
void runJoinCommand(MainWindowPort& main, Services& services, TForm2& scanWindow,
                    TPlusForm& joinWindow);

} // namespace vorpel
