#pragma once
// The copy's progress window: what is being copied, how far the copy has come, and Cancel.
// It never shows itself: QtCopyUi decides when it appears, so that it cannot come up over a
// question the copy is asking.
#include <QDialog>

class QLabel;
class QProgressBar;

namespace vorpel {

class CopyProgressWindow : public QDialog {
public:
    explicit CopyProgressWindow(QWidget* owner);

    void setStep(const QString& text, int value, int maximum);
    // Cancel, Escape or the close box was used; the copy stops before its next file or block.
    bool cancelled() const { return cancelled_; }

    void reject() override; // keeps the window up until the copy has stopped

private:
    QLabel* label_;
    QProgressBar* bar_;
    bool cancelled_ = false;
};

} // namespace vorpel
