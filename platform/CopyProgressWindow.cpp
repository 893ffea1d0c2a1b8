/*
 * Shows the current step of a copy and turns each attempt to dismiss the window into a flag that
 * the copy has to poll through cancelled().
 */
#include "platform/CopyProgressWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorpel {

CopyProgressWindow::CopyProgressWindow(QWidget* owner)
    : QDialog(owner), label_(new QLabel(this)), bar_(new QProgressBar(this))
{
    setObjectName(QStringLiteral("CopyProgress"));
    setWindowTitle(QStringLiteral("ファイルのコピー"));
    // Modal to the window that runs the copy only: the copy's own questions stack above it.
    setWindowModality(Qt::WindowModal);
    label_->setTextFormat(Qt::PlainText); // paths may hold "<" or "&"
    label_->setMinimumWidth(360);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &CopyProgressWindow::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(buttons);
}

void CopyProgressWindow::setStep(const QString& text, int value, int maximum)
{
    label_->setText(text);
    // The range goes first because QProgressBar ignores a value outside it: 150 would be lost
    // while the maximum was still 100.
    bar_->setRange(0, maximum);
    bar_->setValue(value);
}

void CopyProgressWindow::reject()
{
    // QDialog::reject is deliberately not called, as it would hide the window. Nothing clears the
    // flag, so a new copy needs a new window.
    cancelled_ = true;
}

} // namespace vorpel
