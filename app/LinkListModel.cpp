/*
 * Serves the list's rows from one LinkLines value, with the same size hint for every row.
 */
#include "app/LinkListModel.h"

#include "platform/Codec.h"

#include <QSize>

namespace vorpel {

LinkListModel::LinkListModel(QObject* parent) : QAbstractListModel(parent) {}

int LinkListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LinkListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return decodeCp932(lines_[static_cast<std::size_t>(index.row())]);
    case Qt::SizeHintRole:
        return QSize(extent_, kRowHeight);
    default:
        return {};
    }
}

void LinkListModel::setLines(LinkLines lines)
{
    // A reset drops the view's current row and selection, so LoadLinkFile selects its line after
    // this call.
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

void LinkListModel::clear()
{
    setLines({});
}

void LinkListModel::setHorizontalExtent(int pixels)
{
    if (pixels == extent_)
        return;
    extent_ = pixels;
    // An empty list has no first or last row to name in the signal.
    if (!lines_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::SizeHintRole});
    // Makes the view lay out its rows again with the new width.
    emit layoutChanged();
}

} // namespace vorpel
