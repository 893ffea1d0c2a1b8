#pragma once
// The scan window Form2 ("ﾌｧｲﾙ検索中"): shown modally, it runs the file presence scan over the
// main window's list and leaves the result in FoundFiles, then closes itself. It offers no way
// to cancel: the copy and the join must not start from a half-done scan.
#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

class QLabel;

namespace Ui {
class TForm2;
}

namespace vorpel {

class AnimationSpinner;
class MainWindowPort;
struct Services;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(MainWindowPort& main, Services& services, QWidget* parent = nullptr);
    ~TForm2() override;

    // Places the window over the remembered main window position, empties the label, starts
    // the animation and arms the one-shot start of the scan.
    void FormShow();
    // The whole scan in one go, then the window closes.
    void Timer1Timer();

    QLabel* Label1 = nullptr;
    AnimationSpinner* Animate1 = nullptr;
    QTimer Timer1;

    // While the scan runs, closing (close box, Escape) is refused.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showPath(const std::string& path);
    void reportMissing(const std::string& path);

    MainWindowPort& main_;
    Services& services_;
    std::unique_ptr<Ui::TForm2> ui_;
    bool scanning_ = false;
};

} // namespace vorpel
