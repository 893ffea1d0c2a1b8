#include "forms/COpenTextDialog.h"

#include "core/FileError.h"
#include "core/TextPreview.h"
#include "platform/ByteMarkTextEdit.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "system/File.h"
#include "system/SystemCalls.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vorpel {

namespace {

const QString kPreviewCaption = QStringLiteral("内容をﾌﾟﾚﾋﾞｭｰする。");
const QString kNotTextWarning =
    QStringLiteral("ファイルのプレビューが出来ません。\n(ファイルタイプが違います。)");
const QString kNotTextNotice = QStringLiteral("ﾌﾟﾚﾋﾞｭｰ不可");

// The first bytes of a file, or the errno of the call that failed.
struct PreviewRead {
    std::string bytes;
    int error = 0;
};

PreviewRead readBeginning(SystemCalls& sys, const std::string& path, std::uint64_t size)
{
    PreviewRead result;
    File file(sys);
    result.error = file.open(path, OpenRead | OpenNonBlocking); // a pipe never holds the dialog
    if (result.error != 0)
        return result;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kPreviewBytes));
    result.bytes.resize(wanted);
    std::size_t have = 0;
    // Stops early at an error, or where the file shrank since it was measured.
    result.error = file.readFully(result.bytes.data(), wanted, have);
    result.bytes.resize(have);
    return result;
}

} // namespace

COpenTextDialog::COpenTextDialog(Dialogs& dialogs, SystemCalls& sys, QWidget* owner)
    : DriveFileDialog(owner), dialogs_(dialogs), sys_(sys)
{
    // The preview lives in this window, so the dialog must be Qt's own, never the desktop's
    // (DriveFileDialog sees to it).
    connect(this, &QFileDialog::currentChanged, this, &COpenTextDialog::DoSelectionChange);
}

bool COpenTextDialog::IsTextFile(const char* buffer, int length)
{
    return vorpel::IsTextFile(buffer, length);
}

void COpenTextDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    if (!PreviewMemo && !PreviewCheckBox)
        DoShow();
}

void COpenTextDialog::done(int result)
{
    QFileDialog::done(result);
    DoClose();
}

void COpenTextDialog::DoShow()
{
    // Both rectangles are taken before the window grows, so the controls land in the new strip.
    const QRect client = rect();
    const QRect frame = frameGeometry();

    // The dialog's own layout keeps to its former area; the strip below is the preview's.
    if (QLayout* own = layout()) {
        QMargins margins = own->contentsMargins();
        margins.setBottom(margins.bottom() + kPreviewStripHeight);
        own->setContentsMargins(margins);
    }
    resize(width(), height() + kPreviewStripHeight);

    QScreen* screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        const int left = (area.width() - frame.width()) / 2;
        const int top = (area.height() - (frame.height() + kPreviewStripHeight)) / 2;
        move(area.left() + left, area.top() + top);
    }
    update();

    PreviewMemo = new ByteMarkTextEdit(this);
    PreviewMemo->setObjectName(QStringLiteral("PreviewMemo"));
    PreviewMemo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    PreviewMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PreviewMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    PreviewMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    PreviewMemo->setGeometry(6, client.height() + 25, client.width() - 12, 100);
    PreviewMemo->show();

    PreviewCheckBox = new QCheckBox(kPreviewCaption, this);
    PreviewCheckBox->setObjectName(QStringLiteral("PreviewCheckBox"));
    PreviewCheckBox->setChecked(true);
    PreviewCheckBox->setGeometry(6, client.height(), 200, 25);
    PreviewCheckBox->show();
}

void COpenTextDialog::DoClose()
{
    delete PreviewMemo;
    PreviewMemo = nullptr;
    delete PreviewCheckBox;
    PreviewCheckBox = nullptr;
}

void COpenTextDialog::DoSelectionChange(const QString& hostPath)
{
    // Selection changes can arrive while the dialog is being set up or torn down.
    if (!PreviewMemo || !PreviewCheckBox)
        return;
    if (!PreviewCheckBox->isChecked()) {
        PreviewMemo->clear();
        return;
    }

    const std::string path = hostPath.toStdString();
    EntryStatus status;
    if (hostPath.isEmpty() || sys_.statPath(path, status) != 0 || status.kind != EntryKind::File) {
        PreviewMemo->clear();
        return;
    }

    const PreviewRead read = readBeginning(sys_, path, status.size);
    if (read.error != 0) {
        // The box keeps what it showed; browsing goes on.
        const FileError error = FileError::cannotOpen(path, read.error);
        QString text = QString::fromUtf8(error.messageTemplate());
        text.replace(QStringLiteral("%s"), hostPath);
        showMessageBox(dialogs_, this, text, QStringLiteral("Vorpel"), MessageIcon::None);
        return;
    }

    if (IsTextFile(read.bytes.data(), static_cast<int>(read.bytes.size()))) {
        PreviewMemo->clear();
        std::string shown;
        const std::vector<std::string> lines = previewLines(read.bytes);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i != 0)
                shown += '\n';
            shown += lines[i];
        }
        PreviewMemo->setPlainText(decodeCp932(shown));
        PreviewMemo->repaint();
        return;
    }

    showWarning(dialogs_, *this, kNotTextWarning);
    PreviewMemo->clear();
    PreviewMemo->setPlainText(kNotTextNotice);
}

} // namespace vorpel
