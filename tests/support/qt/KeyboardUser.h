#pragma once
// A user at the keyboard, for tests with the program's real dialogs: whenever the window on top
// of the modal stack (QApplication::activeModalWidget, the only window a user can reach) is the
// one the next step waits for, the step's key goes to that window, the way a key typed there
// arrives. A box hidden under another modal window is never on top, so its step is never
// reached: the guard then records the box as blocked and closes every modal window, so that
// the test ends and fails instead of hanging.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

namespace vorpel::test {

class KeyboardUser : public QObject {
public:
    KeyboardUser();
    ~KeyboardUser() override;

    // The next message box whose text contains textPart gets key (with modifiers).
    void answerBox(const QString& textPart, int key,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Windows are named by object name or class name ("QFileDialog").
    // The next time the window of this name is on top, it gets key.
    void pressOn(const QString& objectName, int key);
    // The next time the window of this name is on top, act works it (types into its
    // fields, clicks its buttons).
    void actOn(const QString& objectName, std::function<void(QWidget&)> act);

    bool allStepsDone() const { return steps_.empty(); }
    // Texts of the message boxes, in the order they came on top.
    QStringList boxTexts;
    // For each of those boxes, the object names of the other windows shown at that moment.
    QStringList windowsUnderBoxes;
    // What went wrong: an unexpected box (closed with Escape), a step never reached.
    QStringList problems;

private:
    struct Step {
        bool box = true;
        QString match; // text part of a box, object name of another window
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        std::function<void(QWidget&)> act; // instead of the key
    };

    void look();
    void giveUp();

    std::deque<Step> steps_;
    QPointer<QWidget> lastServed_; // answered, closing: not served twice
    QPointer<QWidget> seen_;       // on top since turnsSeen_ turns of the event loop
    int turnsSeen_ = 0;
    QTimer poll_;
    QTimer guard_;
};

} // namespace vorpel::test
