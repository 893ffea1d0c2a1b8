#pragma once
// ListBox1's lines: a model over the code page 932 bytes, decoded only when a row is drawn, so
// a list of a hundred thousand lines loads without building a widget item or a string per line.
#include "core/LinkLines.h"

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace vorpel {

class LinkListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LinkListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const LinkLines& lines() const { return lines_; }
    void setLines(LinkLines lines);
    void clear();

    // The horizontal scroll extent in pixels: every row is this wide, so the view scrolls
    // exactly as far as the extent says (0 = no horizontal scrolling).
    int horizontalExtent() const { return extent_; }
    void setHorizontalExtent(int pixels);

private:
    LinkLines lines_;
    int extent_ = 0;
    static constexpr int kRowHeight = 15;
};

} // namespace vorpel
