#include "app/DeferredIcon.h"

#include <QIconEngine>
#include <memory>
#include <optional>
#include <utility>

namespace vorpel {

namespace {

// The icon made on first use, shared by every copy of the engine (Qt clones engines when an
// icon is changed), so that it is made at most once.
struct MadeOnce {
    std::function<QIcon()> make;
    std::optional<QIcon> icon;

    const QIcon& get()
    {
        if (!icon)
            icon = make();
        return *icon;
    }
};

// Answers every question through the real icon's own answers, so that what is drawn is the same
// pixels at the same place as if the real icon had been set.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::shared_ptr<MadeOnce> made) : made_(std::move(made)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        made_->get().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return made_->get().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return made_->get().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // Qt asks in device pixels: the real icon's answer for that size at that scale.
        return made_->get().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return made_->get().availableSizes(mode, state);
    }
    QString iconName() override { return made_->get().name(); }
    bool isNull() override { return made_->icon ? made_->icon->isNull() : false; }
    QString key() const override { return QStringLiteral("vorpel-deferred"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(made_); }

private:
    std::shared_ptr<MadeOnce> made_;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> make)
{
    auto made = std::make_shared<MadeOnce>();
    made->make = std::move(make);
    return QIcon(new DeferredIconEngine(std::move(made)));
}

} // namespace vorpel
