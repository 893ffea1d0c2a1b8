#include "tests/support/qt/KeyboardUser.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace vorpel::test {

namespace {

// Generous: it only ends a test that is already failing.
constexpr int kGuardMs = 30000;
constexpr int kReactionTurns = 5;

void typeInto(QWidget& window, int key, Qt::KeyboardModifiers modifiers)
{
    // Through the window system's input path, to the window as a whole: the key reaches the
    // window's focus widget, as one typed by the user does.
    if (QWindow* handle = window.windowHandle())
        QTest::keyClick(handle, static_cast<Qt::Key>(key), modifiers);
    else
        QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
}

} // namespace

KeyboardUser::KeyboardUser()
{
    connect(&poll_, &QTimer::timeout, this, &KeyboardUser::look);
    poll_.start(0); // runs in whatever event loop turns: a box's own, the copy's progress
    guard_.setSingleShot(true);
    connect(&guard_, &QTimer::timeout, this, &KeyboardUser::giveUp);
    guard_.start(kGuardMs);
}

KeyboardUser::~KeyboardUser() = default;

void KeyboardUser::answerBox(const QString& textPart, int key, Qt::KeyboardModifiers modifiers)
{
    steps_.push_back({true, textPart, key, modifiers, {}});
}

void KeyboardUser::pressOn(const QString& objectName, int key)
{
    steps_.push_back({false, objectName, key, Qt::NoModifier, {}});
}

void KeyboardUser::actOn(const QString& objectName, std::function<void(QWidget&)> act)
{
    steps_.push_back({false, objectName, 0, Qt::NoModifier, std::move(act)});
}

void KeyboardUser::look()
{
    QWidget* top = QApplication::activeModalWidget();
    if (top != lastServed_)
        lastServed_ = nullptr; // another window came up: the one served may be served again later
    if (!top || !top->isVisible() || top == lastServed_)
        return;
    // A user reacts to a window some time after it came up; whatever was due to happen in the
    // meantime (another window's timer) happens first. Counted in turns of the event loop.
    if (top != seen_) {
        seen_ = top;
        turnsSeen_ = 0;
    }
    if (++turnsSeen_ < kReactionTurns)
        return;
    auto* box = qobject_cast<QMessageBox*>(top);
    if (box) {
        boxTexts << box->text();
        QStringList below;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != box && window->isVisible() && !window->objectName().isEmpty())
                below << window->objectName();
        }
        below.sort();
        windowsUnderBoxes << below.join(QLatin1Char(','));
    }
    if (!steps_.empty()) {
        const Step& step = steps_.front();
        const bool matches = step.box ? box && box->text().contains(step.match)
                                      : top->objectName() == step.match
                || QLatin1String(top->metaObject()->className()) == step.match;
        if (matches) {
            lastServed_ = top;
            const Step taken = step;
            steps_.pop_front();
            // From a timer of its own: what the step sets off (a command with windows and
            // boxes of its own) runs in nested event loops, and a timer whose slot has not
            // returned does not fire in them, so the look must return first.
            QTimer::singleShot(0, this, [taken, window = QPointer<QWidget>(top)] {
                if (!window)
                    return;
                if (taken.act)
                    taken.act(*window);
                else
                    typeInto(*window, taken.key, taken.modifiers);
            });
            return;
        }
    }
    if (box) {
        problems << QStringLiteral("unexpected box: ") + box->text();
        lastServed_ = top;
        QTimer::singleShot(0, this, [window = QPointer<QWidget>(top)] {
            if (window)
                typeInto(*window, Qt::Key_Escape, Qt::NoModifier);
        });
    }
    // Another window on top (a progress window nobody presses): the user waits.
}

void KeyboardUser::giveUp()
{
    poll_.stop();
    if (!steps_.empty()) {
        QWidget* top = QApplication::activeModalWidget();
        problems << QStringLiteral("never on top, blocked: %1 (on top: %2)")
                        .arg(steps_.front().match,
                             top ? QString::fromLatin1(top->metaObject()->className())
                                     + QLatin1Char(' ') + top->objectName()
                                 : QStringLiteral("nothing"));
        steps_.clear();
    }
    // Closes every modal window, over and over, until the test has unwound.
    connect(&poll_, &QTimer::timeout, this, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window);
                dialog && dialog->isVisible() && dialog->isModal())
                dialog->reject();
        }
    });
    disconnect(&poll_, &QTimer::timeout, this, &KeyboardUser::look);
    poll_.start(0);
}

} // namespace vorpel::test
