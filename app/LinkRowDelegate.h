#pragma once
// Draws ListBox1's rows. A row of ordinary length is drawn as any list row is (raw bytes as
// their marks, ByteMarkDelegate); a very long one
// (a link file may hold a line of megabytes) is decoded and drawn only for the part the
// viewport shows, placed where the whole line would have put it, so a repaint costs the same
// whatever the line's length.
#include "app/CharAdvances.h"
#include "platform/ByteMarks.h"

#include <memory>

namespace vorpel {

class LinkListModel;

class LinkRowDelegate : public ByteMarkDelegate {
    Q_OBJECT
public:
    LinkRowDelegate(const LinkListModel& model, const QFont& font, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Rows up to this many bytes are drawn whole; no screen shows more of a row.
    static constexpr std::size_t kLongRowBytes = 4096;

private:
    const LinkListModel& model_;
    QFont font_;
    // Measured when the first long row is drawn: a start-up shows none.
    mutable std::unique_ptr<CharAdvances> advances_;
};

} // namespace vorpel
