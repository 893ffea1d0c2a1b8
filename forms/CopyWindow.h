#pragma once
// The copy destination window Form4 ("コピー先設定") and the main window's copy command.
// Start validates the folder (creating it on request), remembers it in CopyPath, runs the scan
// window, and copies every found file into the folder.
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TForm4;
}

namespace vorpel {

class MainWindowPort;
class TForm2;
struct Services;

class TForm4 : public QDialog {
    Q_OBJECT
public:
    TForm4(MainWindowPort& main, Services& services, TForm2& scanWindow, QWidget* parent = nullptr);
    ~TForm4() override;

    void FormShow();     // centred over the remembered main window position; the field emptied
    void BitBtn1Click(); // the folder browser
    void Button1Click(); // start: validate, scan, copy
    void Button2Click(); // stop: close, nothing changed

    QLineEdit* LabeledEdit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startCopy();
    void askForFolder();
    std::optional<std::string> destinationText();

    MainWindowPort& main_;
    Services& services_;
    TForm2& scanWindow_;
    std::unique_ptr<Ui::TForm4> ui_;
    QString chosenShown_;     // what the browser put into the field
    std::string chosenBytes_; // and the program path it stands for
};

// The main window's "全ﾌｧｲﾙｺﾋﾟｰ": with an empty list only the "未完了" box, else the window above.
void runCopyCommand(MainWindowPort& main, Services& services, TForm4& copyWindow);

} // namespace vorpel
