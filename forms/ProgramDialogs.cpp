#include "forms/ProgramDialogs.h"

#include "forms/COpenTextDialog.h"
#include "platform/FilterPatterns.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

namespace vorpel {

namespace {

// Lists the files of the selected filter entry with the program's matching (letter case
// ignored, "*.*" for every file, the empty pattern for files without an extension), which Qt's
// name filters cannot express. Folders always stay listed so the user can move about.
class FilterEntryProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void useFilter(std::optional<QtFilter> filter)
    {
        filter_ = std::move(filter);
        invalidateFilter();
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

} // namespace

void configureOpenDialog(QFileDialog& dialog, const FileDialogRequest& request)
{
    dialog.setWindowTitle(request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Neither the folder nor the file has to exist; the callers check what they were given.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.initialFolder.isEmpty() && QFileInfo(request.initialFolder).isDir())
        dialog.setDirectory(request.initialFolder);
    dialog.setDefaultSuffix(bareExtension(request.defaultExtension));

    const std::vector<QtFilter> filters = qtFiltersFrom(request.filter);
    if (!filters.empty()) {
        auto* proxy = new FilterEntryProxy(&dialog);
        dialog.setProxyModel(proxy);
        auto useEntry = [&dialog, proxy, filters](const QString& label) {
            // Qt's own matching of the entry is switched off: the proxy does it.
            if (auto* files = dialog.findChild<QFileSystemModel*>())
                files->setNameFilters({});
            for (const QtFilter& filter : filters) {
                if (filter.label == label) {
                    proxy->useFilter(filter);
                    return;
                }
            }
            proxy->useFilter(std::nullopt);
        };

        QStringList labels;
        for (const QtFilter& filter : filters)
            labels << filter.label;
        dialog.setNameFilters(labels);
        const int index = request.filterIndex >= 1 && request.filterIndex <= int(filters.size())
                              ? request.filterIndex
                              : 1;
        dialog.selectNameFilter(labels.at(index - 1));
        useEntry(labels.at(index - 1));
        QObject::connect(&dialog, &QFileDialog::filterSelected, proxy, useEntry);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

int selectedFilterIndex(const QFileDialog& dialog, const FileDialogRequest& request)
{
    const std::vector<QtFilter> filters = qtFiltersFrom(request.filter);
    const QString selected = dialog.selectedNameFilter();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (filters[i].label == selected)
            return int(i) + 1;
    }
    return 1;
}

ProgramDialogs::ProgramDialogs(SystemCalls& sys) : sys_(sys) {}

std::optional<FileDialogResult> ProgramDialogs::fileDialog(const FileDialogRequest& request)
{
    if (request.kind != FileDialogKind::OpenWithPreview)
        return QtDialogs::fileDialog(request);

    // One dialog per use: its preview controls and check box start afresh every time.
    COpenTextDialog dialog(*this, sys_, request.owner);
    configureOpenDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return FileDialogResult{chosen.front(), selectedFilterIndex(dialog, request)};
}

} // namespace vorpel
