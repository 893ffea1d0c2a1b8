/*
 * Builds the shared test environment: a temporary tree whose "c" folder plays drive C:, a file
 * namespace mapped onto it, and the services handed to the windows under test. The helpers take
 * paths relative to that folder, and whenShown lets a test act inside a blocking exec().
 */
#include "tests/forms/SecondaryWindowFixture.h"

#include "core/Pacing.h"

#include <QEvent>
#include <QTimer>
#include <filesystem>

namespace vorpel::test {

namespace {

class ShowHook : public QObject {
public:
    ShowHook(QDialog& dialog, std::function<void()> action)
        : QObject(&dialog), action_(std::move(action))
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // The zero timer delays the action until control is back in the event loop, after the
            // show event has been delivered. Removing the filter first limits it to one showing.
            QTimer::singleShot(0, watched, action_);
            deleteLater();
        }
        // Returning false lets the dialog still handle its own show event.
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

SecondaryWindowTest::SecondaryWindowTest()
{
    tree.mkdir("c/NC");
    tree.mkdir("prog");
    sys.currentFolderOverride = (tree.root() / "c").string();
    sys.kernelCopy = true;
    DriveMap drives = DriveMap::defaults((tree.root() / "c").string());
    files = std::make_unique<FileNamespace>(drives, sys);
    services.reset(new Services{dialogs, *files, shell, screenSaver,
                                ProgramLocation{(tree.root() / "prog" / "vorpel").string()},
                                Pacing::none()});
}

SecondaryWindowTest::~SecondaryWindowTest()
{
    // A queued answer left over means an expected message never appeared, so the test fails here
    // even without its own check.
    EXPECT_TRUE(dialogs.allAnswersUsed()) << dialogs.unusedAnswers().toStdString();
}

void SecondaryWindowTest::writeC(const std::string& relative, std::string_view bytes) const
{
    tree.write("c/" + relative, bytes);
}

bool SecondaryWindowTest::existsC(const std::string& relative) const
{
    return std::filesystem::exists(tree.root() / "c" / relative);
}

std::string SecondaryWindowTest::hostC(const std::string& relative) const
{
    return (tree.root() / "c" / relative).string();
}

void SecondaryWindowTest::whenShown(QDialog& dialog, std::function<void()> action)
{
    // The dialog is the hook's parent and deletes it if it is never shown.
    new ShowHook(dialog, std::move(action));
}

QPoint SecondaryWindowTest::plus50(const QWidget& window)
{
    return window.frameGeometry().topLeft() + QPoint(50, 50);
}

} // namespace vorpel::test
