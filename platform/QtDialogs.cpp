#include "platform/QtDialogs.h"

#include "platform/DriveFileDialog.h"
#include "platform/FilterPatterns.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace vorpel {

namespace {

const QString kApplicationTitle = QStringLiteral("Vorpel");

QString buttonText(DialogButton button)
{
    switch (button) {
    case DialogButton::Ok:
        return QStringLiteral("OK");
    case DialogButton::Yes:
        return QStringLiteral("はい(&Y)");
    case DialogButton::No:
        return QStringLiteral("いいえ(&N)");
    case DialogButton::Cancel:
        return QStringLiteral("キャンセル");
    case DialogButton::YesToAll:
        return QStringLiteral("すべてはい(&A)");
    }
    return {};
}

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The answer of a box closed without a button (Escape, the close box): Cancel when offered,
// else No, else the only sensible reading of a one-button box, its first button.
DialogButton escapeAnswer(const std::vector<DialogButton>& buttons)
{
    for (DialogButton wanted : {DialogButton::Cancel, DialogButton::No}) {
        for (DialogButton button : buttons) {
            if (button == wanted)
                return button;
        }
    }
    return buttons.empty() ? DialogButton::Ok : buttons.front();
}

// A message box that puts itself where the request says once its size is known: at a given
// top-left corner, or centred on the screen as the system's own boxes are.
class PlacedMessageBox : public QMessageBox {
public:
    PlacedMessageBox(QWidget* owner, std::optional<QPoint> topLeft)
        : QMessageBox(owner), topLeft_(topLeft)
    {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (topLeft_) {
            move(*topLeft_); // a window's position is that of its frame's top-left corner
            return;
        }
        QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        const QRect frame = frameGeometry();
        move(available.center() - QPoint(frame.width() / 2, frame.height() / 2));
    }

private:
    std::optional<QPoint> topLeft_;
};

// Lists the files of the selected filter entry with the program's own matching (letter case
// ignored, "*.*" for every file, the empty pattern for files without an extension), which
// Qt's name filters cannot express. Folders are always listed so the user can move about.
// Sizes and dates are written the Japanese way.
class FilterProxy : public QSortFilterProxyModel {
public:
    // QFileSystemModel's columns.
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;

    void useFilter(std::optional<QtFilter> filter)
    {
        filter_ = std::move(filter);
        invalidateFilter();
    }

    // The size and date columns: Qt writes them in the system's locale, which under the C
    // locale reads "12 bytes" and an English date in an otherwise Japanese dialog.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files
            || (index.column() != kSizeColumn && index.column() != kDateColumn))
            return QSortFilterProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale japanese(QLocale::Japanese, QLocale::Japan);
        if (index.column() == kDateColumn)
            return japanese.toString(files->lastModified(source), QLocale::ShortFormat);
        if (files->isDir(source))
            return QString();
        return japanese.formattedDataSize(files->size(source), 1,
                                          QLocale::DataSizeTraditionalFormat);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (!filter_)
            return true;
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
            if (files->isDir(index))
                return true;
        }
        return filterAccepts(*filter_, index.data(Qt::DisplayRole).toString());
    }

private:
    std::optional<QtFilter> filter_;
};

// The window a dialog stands on. A modal window that came up after the owner (a progress
// window, the scan window, an open dialog) would block a dialog parented to the owner, and
// the window manager could stack it underneath: the dialog goes on the topmost modal window.
QWidget* dialogParent(QWidget* owner)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return owner;
}

} // namespace

namespace {

// No screen shows more of one line of a box than this many characters (a wide screen holds
// some five hundred of the box's characters).
constexpr qsizetype kLongestShownLine = 512;

// A message names paths, and a link line may make a path of megabytes: a box holding it whole
// would be laid out for minutes and grow past any screen. Such a line keeps its start and its
// end (where the message's own words stand) around an ellipsis; the caller keeps the whole text.
QString elidedForScreen(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool cut = false;
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString& line : lines) {
        if (line.size() <= kLongestShownLine) {
            shown << line;
            continue;
        }
        cut = true;
        const qsizetype half = kLongestShownLine / 2;
        shown << line.left(half) + QStringLiteral("…") + line.right(half - 1);
    }
    return cut ? shown.join(QLatin1Char('\n')) : text;
}

} // namespace

QtDialogs::QtDialogs(const FileNamespace* files) : files_(files) {}

DialogButton QtDialogs::message(const MessageRequest& request)
{
    std::optional<QPoint> topLeft;
    QString caption = request.caption;
    QMessageBox::Icon icon = boxIcon(request.icon);
    switch (request.kind) {
    case MessageKind::WarningDialog:
        caption = QStringLiteral("警告");
        icon = QMessageBox::Warning;
        topLeft = request.position;
        break;
    case MessageKind::SystemBox:
        break;
    case MessageKind::ErrorBox:
        caption = kApplicationTitle;
        icon = QMessageBox::Critical;
        break;
    }

    std::vector<DialogButton> buttons = request.buttons;
    if (buttons.empty())
        buttons.push_back(DialogButton::Ok);

    PlacedMessageBox box(dialogParent(request.owner), topLeft);
    box.setWindowTitle(caption);
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText); // paths may hold "<" or "&"; they are shown as they are
    box.setText(elidedForScreen(request.text));

    // One role for all buttons: a role-sorted layout (Yes and No swapped on some desktops) would
    // lose the order the program gives; Escape and the default button are set explicitly.
    std::vector<std::pair<QPushButton*, DialogButton>> shown;
    for (DialogButton button : buttons)
        shown.emplace_back(box.addButton(buttonText(button), QMessageBox::ActionRole), button);
    box.setDefaultButton(shown.front().first);

    const DialogButton onEscape = escapeAnswer(buttons);
    for (const auto& [widget, button] : shown) {
        if (button == onEscape)
            box.setEscapeButton(widget);
    }

    box.exec();
    for (const auto& [widget, button] : shown) {
        if (box.clickedButton() == widget)
            return button;
    }
    return onEscape;
}

std::optional<FileDialogResult> QtDialogs::fileDialog(const FileDialogRequest& request)
{
    const std::unique_ptr<DriveFileDialog> made = newFileDialog(request);
    DriveFileDialog& dialog = *made;
    // A dialog given no title keeps the one Qt gives its kind ("Open", "Save As", translated).
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
    // Neither the folder nor the file has to exist; the callers check what they were given.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.kind == FileDialogKind::Save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);

    if (!request.initialFolder.isEmpty() && QFileInfo(request.initialFolder).isDir())
        dialog.setDirectory(request.initialFolder);
    const QString extension = bareExtension(request.defaultExtension);
    // A save dialog adds the extension itself, before it asks about replacing a file. An open
    // dialog must not: a listed file without an extension ("O9500") would turn into a name
    // that does not exist, so there it is added afterwards, only when the name as typed
    // names no file.
    if (request.kind == FileDialogKind::Save)
        dialog.setDefaultSuffix(extension);

    const std::vector<QtFilter> filters = qtFiltersFrom(request.filter);
    auto* proxy = new FilterProxy; // owned by the dialog once set
    proxy->setParent(&dialog);
    dialog.setProxyModel(proxy);

    // The dialog shows the labels as it keeps them (it trims trailing blanks, as in
    // "拡張子無し    "), so entries are told apart by their position in its list.
    QStringList labels;
    for (const QtFilter& filter : filters)
        labels << filter.label;
    if (!filters.empty())
        dialog.setNameFilters(labels);
    const QStringList shownLabels = dialog.nameFilters();
    auto entryOf = [shownLabels](const QString& label) -> std::optional<std::size_t> {
        const qsizetype at = shownLabels.indexOf(label);
        return at < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(at));
    };

    // Qt's own matching of the selected entry is switched off: the proxy does it.
    auto* files = dialog.findChild<QFileSystemModel*>();
    auto useEntry = [filters, files, proxy, entryOf](const QString& label) {
        if (files)
            files->setNameFilters({});
        const std::optional<std::size_t> entry = entryOf(label);
        proxy->useFilter(entry && *entry < filters.size() ? std::optional<QtFilter>(filters[*entry])
                                                          : std::nullopt);
    };

    if (!filters.empty()) {
        const int index = request.filterIndex >= 1 && request.filterIndex <= int(filters.size())
            ? request.filterIndex
            : 1;
        dialog.selectNameFilter(shownLabels.value(index - 1));
        useEntry(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useEntry);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    dialog.useDrives(files_);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;

    FileDialogResult result;
    result.path = chosen.front();
    if (request.kind != FileDialogKind::Save && !extension.isEmpty()) {
        const QFileInfo typed(result.path);
        if (!typed.fileName().contains(QLatin1Char('.')) && !typed.exists())
            result.path += QLatin1Char('.') + extension;
    }
    const std::optional<std::size_t> entry = entryOf(dialog.selectedNameFilter());
    result.filterIndex = entry ? int(*entry) + 1 : 1;
    return result;
}

std::unique_ptr<DriveFileDialog> QtDialogs::newFileDialog(const FileDialogRequest& request)
{
    return std::make_unique<DriveFileDialog>(dialogParent(request.owner), request.title);
}

std::optional<QString> QtDialogs::browseFolder(const FolderRequest& request)
{
    DriveFileDialog dialog(dialogParent(request.owner), request.title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    auto* proxy = new FilterProxy; // no filter: only the Japanese sizes and dates
    proxy->setParent(&dialog);
    dialog.setProxyModel(proxy);
    if (!request.startFolder.isEmpty() && QFileInfo(request.startFolder).isDir())
        dialog.setDirectory(request.startFolder);
    dialog.useDrives(files_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(chosen.front());
}

void QtDialogs::about(QWidget* owner, const QString& productText, const QString& makerLine)
{
    PlacedMessageBox box(dialogParent(owner), std::nullopt);
    box.setWindowTitle(productText);
    box.setTextFormat(Qt::PlainText);
    box.setText(productText + QLatin1Char('\n') + makerLine);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        box.setIconPixmap(icon.pixmap(64, 64));
    box.setEscapeButton(box.addButton(buttonText(DialogButton::Ok), QMessageBox::AcceptRole));
    box.exec();
}

std::optional<QString> QtDialogs::password(const PasswordRequest& request)
{
    QDialog dialog(dialogParent(request.owner));
    dialog.setObjectName(QStringLiteral("PasswordDialog"));
    dialog.setWindowTitle(request.title);
    auto* label = new QLabel(&dialog);
    label->setTextFormat(Qt::PlainText); // a host or user name may hold "<" or "&"
    label->setText(elidedForScreen(request.label));
    auto* field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("PasswordField"));
    field->setEchoMode(QLineEdit::Password);
    // Nothing typed here may reach the clipboard or an input method's memory.
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    label->setBuddy(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(buttonText(DialogButton::Ok), QDialogButtonBox::AcceptRole);
    buttons->addButton(buttonText(DialogButton::Cancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString typed = field->text();
    field->clear();
    return typed;
}

} // namespace vorpel
