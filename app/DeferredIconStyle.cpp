#include "app/DeferredIconStyle.h"

#include "app/DeferredIcon.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>

namespace vorpel {

namespace {

// The pictures of the extension buttons that menu bars and tool bars build hidden. Both exist
// in every Qt style, so the deferred icon may report itself as not null before it is made.
bool isHiddenExtensionPicture(QStyle::StandardPixmap which)
{
    return which == QStyle::SP_ToolBarHorizontalExtensionButton ||
           which == QStyle::SP_ToolBarVerticalExtensionButton;
}

} // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    // An answer for a style option is made at once: the option does not outlive the call.
    if (!isHiddenExtensionPicture(standardIcon) || option != nullptr)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The widget may be gone when the picture is first drawn: it is named to the base style
    // only while it lives. (QPointer watches only non-const objects; neither is changed.)
    const QPointer<QWidget> asking(const_cast<QWidget*>(widget));
    const QPointer<QStyle> base(baseStyle());
    return deferredIcon([standardIcon, asking, base] {
        if (!base)
            return QIcon();
        return base->standardIcon(standardIcon, nullptr, asking.data());
    });
}

void installDeferredIconStyle()
{
    QStyle* current = QApplication::style();
    QStyle* base = QStyleFactory::create(current->name());
    if (base == nullptr)
        return; // a style that the factory cannot make again: keep it as it is
    auto* style = new DeferredIconStyle(base);
    // Code that asks the application's style for its name by object name gets the same answer.
    style->setObjectName(current->objectName());
    QApplication::setStyle(style);
}

} // namespace vorpel
