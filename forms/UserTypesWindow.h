#pragma once
// TUser ("ﾕｰｻﾞ定義"): the window in which the user names the two user-defined file types and
// their masks, which the open and save dialogs then offer as their third and fourth entries.
#include <QDialog>
#include <memory>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TUser;
}

namespace vorpel {

class MainWindowPort;
struct Services;

class TUser : public QDialog {
    Q_OBJECT

public:
    TUser(MainWindowPort& main, Services& services, QWidget* parent = nullptr);
    ~TUser() override;

    // Places the window over the main window's top-left corner and fills the four fields from
    // User1_Name, User1_Mask, User2_Name, User2_Mask.
    void FormShow();
    // Completes the masks, gives empty fields their defaults, stores the four values and
    // closes. A field holding a character code page 932 cannot hold is refused with a message
    // naming it: nothing is stored and the window stays open.
    void Button1Click();
    // Refills the fields from the stored values and closes; nothing is stored.
    void Button2Click();
    // Closes; nothing is stored.
    void Button3Click();

    // Key handlers of the fields; each returns true when the key was used up (the field does
    // not get it). LabeledEdit1KeyPress serves both name fields.
    bool LabeledEdit1KeyPress(const QKeyEvent& key);
    bool LabeledEdit2KeyPress(const QKeyEvent& key);
    bool LabeledEdit4KeyPress(const QKeyEvent& key);

    QLineEdit* LabeledEdit1 = nullptr; // first type's display name
    QLineEdit* LabeledEdit2 = nullptr; // first type's mask
    QLineEdit* LabeledEdit3 = nullptr; // second type's display name
    QLineEdit* LabeledEdit4 = nullptr; // second type's mask
    QPushButton* Button1 = nullptr;    // "変更"
    QPushButton* Button2 = nullptr;    // "中止"
    QPushButton* Button3 = nullptr;    // "戻る"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool maskKeyPress(QLineEdit& field, const QKeyEvent& key);
    void fillFields();

    MainWindowPort& main_;
    Services& services_;
    std::unique_ptr<Ui::TUser> ui_;
};

// The menu command "ユーザ定義": shows the window modally, then composes FilterText anew from the
// four user-type fields, whichever button closed it. Mask_No is left as it is.
void runUserTypesCommand(MainWindowPort& main, TUser& userWindow);

} // namespace vorpel
