#include "platform/DriveFileDialog.h"

#include "platform/Codec.h"
#include "system/FileNamespace.h"

#include <QAbstractItemModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QUrl>

#include <optional>

namespace vorpel {

bool looksLikeProgramPath(const QString& text)
{
    return text.size() >= 2 && text.at(1) == QLatin1Char(':') && text.at(0).isLetter()
        && text.at(0).unicode() < 0x80;
}

std::optional<QString> hostPathForTyped(const FileNamespace& files, const QString& typed)
{
    if (!looksLikeProgramPath(typed))
        return std::nullopt;
    const EncodeResult encoded = encodeCp932(typed);
    if (!encoded.ok())
        return std::nullopt;
    std::optional<std::string> host = files.resolve(encoded.bytes);
    if (!host)
        host = files.hostPathForCreate(encoded.bytes);
    if (!host)
        return std::nullopt;
    return QString::fromStdString(*host);
}

DriveFileDialog::DriveFileDialog(QWidget* parent, const QString& caption)
    : QFileDialog(parent, caption)
{
    // The side panel and the name field are Qt's own widgets; a desktop's dialog has neither.
    setOption(QFileDialog::DontUseNativeDialog, true);
}

void DriveFileDialog::useDrives(const FileNamespace* files)
{
    files_ = files;
    if (!files_)
        return;

    QList<QUrl> urls;
    driveLabels_.clear();
    for (const auto& [letter, folder] : files_->drives().mapped()) {
        const QString host = QDir::cleanPath(QString::fromStdString(folder));
        const QString label = QString(QLatin1Char(letter)) + QLatin1Char(':');
        bool shared = false;
        for (auto& [knownFolder, knownLabel] : driveLabels_) {
            if (knownFolder == host) {
                knownLabel += QLatin1Char(' ') + label;
                shared = true;
            }
        }
        if (!shared) {
            driveLabels_.append({host, label});
            urls << QUrl::fromLocalFile(host);
        }
    }
    setSidebarUrls(urls);

    // The panel names each place after its folder and renames it whenever the folder's entry
    // changes; the letters are put back each time.
    if (auto* sidebar = findChild<QListView*>(QStringLiteral("sidebar"))) {
        if (QAbstractItemModel* model = sidebar->model()) {
            connect(model, &QAbstractItemModel::dataChanged, this, [this] { labelDrives(); });
            connect(model, &QAbstractItemModel::rowsInserted, this, [this] { labelDrives(); });
            connect(model, &QAbstractItemModel::modelReset, this, [this] { labelDrives(); });
        }
    }
    labelDrives();
    allowTypedProgramPath();
}

void DriveFileDialog::labelDrives()
{
    auto* sidebar = findChild<QListView*>(QStringLiteral("sidebar"));
    if (labelling_ || !sidebar || !sidebar->model())
        return;
    labelling_ = true;
    QAbstractItemModel& model = *sidebar->model();
    // The panel's places in its row order: folders that do not exist are left out by Qt.
    const QList<QUrl> shown = sidebarUrls();
    for (int row = 0; row < model.rowCount() && row < shown.size(); ++row) {
        const QString folder = QDir::cleanPath(shown.at(row).toLocalFile());
        for (const auto& [host, label] : driveLabels_) {
            const QModelIndex index = model.index(row, 0);
            if (host == folder && index.data(Qt::DisplayRole).toString() != label)
                model.setData(index, label, Qt::DisplayRole);
        }
    }
    labelling_ = false;
}

void DriveFileDialog::allowTypedProgramPath()
{
    auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!nameEdit || !buttons)
        return;
    // Qt judges the typed text as a name inside the shown folder and, choosing a folder, turns
    // its button off for a name that is not there. This runs after Qt's own check.
    connect(nameEdit, &QLineEdit::textChanged, this, [this, buttons](const QString& text) {
        if (!files_ || !hostPathForTyped(*files_, text))
            return;
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->setEnabled(true);
        }
    });
}

void DriveFileDialog::accept()
{
    auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (files_ && nameEdit) {
        if (const std::optional<QString> host = hostPathForTyped(*files_, nameEdit->text()))
            nameEdit->setText(*host);
    }
    QFileDialog::accept();
}

} // namespace vorpel
