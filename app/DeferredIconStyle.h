#pragma once
// The application's style, with the pictures of Qt's hidden extension buttons read when they are
// first drawn. A menu bar builds its extension button (shown only when the menus do not fit) as
// it is constructed, and the button reads its picture at once: that read loads and asks every
// image-format plugin installed, before the main window can appear. Every other answer of the
// style, its palette and its polish are the base style's own.
#include <QProxyStyle>

namespace vorpel {

class DeferredIconStyle : public QProxyStyle {
public:
    // Takes ownership of base.
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Replaces the application's style by a DeferredIconStyle over a new instance of the same style
// (the one chosen by the platform, the environment or -style). Call before any widget is built.
void installDeferredIconStyle();

} // namespace vorpel
