/*
 * Plays the user for code that asks questions through Dialogs. A test first queues answers with
 * the expect methods; the overrides then record each request, take the oldest answer from the
 * queue of that kind and return it. The queues are independent, so a test fixes the order within
 * one kind but not between kinds. A question without an answer becomes a non-fatal test failure
 * that quotes the request. At the end a test can compare allAnswersUsed and unusedAnswers to find
 * questions that were expected but never asked.
 */
#include "tests/support/qt/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace vorpel::test {

QString describe(DialogButton button)
{
    // Without a default label a compiler can warn when an enumerator has no case here; a value
    // outside the enumeration falls through to "?".
    switch (button) {
    case DialogButton::Ok:
        return QStringLiteral("Ok");
    case DialogButton::Yes:
        return QStringLiteral("Yes");
    case DialogButton::No:
        return QStringLiteral("No");
    case DialogButton::Cancel:
        return QStringLiteral("Cancel");
    case DialogButton::YesToAll:
        return QStringLiteral("YesToAll");
    }
    return QStringLiteral("?");
}

QString describe(MessageKind kind)
{
    switch (kind) {
    case MessageKind::WarningDialog:
        return QStringLiteral("WarningDialog");
    case MessageKind::SystemBox:
        return QStringLiteral("SystemBox");
    case MessageKind::ErrorBox:
        return QStringLiteral("ErrorBox");
    }
    return QStringLiteral("?");
}

QString describe(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QStringLiteral("None");
    case MessageIcon::Information:
        return QStringLiteral("Information");
    case MessageIcon::Warning:
        return QStringLiteral("Warning");
    case MessageIcon::Error:
        return QStringLiteral("Error");
    case MessageIcon::Question:
        return QStringLiteral("Question");
    }
    return QStringLiteral("?");
}

namespace {

// This overload hides the enum overloads of the enclosing namespace from unqualified lookup, so
// the calls below have to be qualified.
QString describe(const MessageRequest& request)
{
    QStringList buttons;
    for (DialogButton button : request.buttons)
        buttons << vorpel::test::describe(button);
    // All five values go into one arg call, which substitutes in a single pass: a "%1" inside the
    // message text is shown as it is and not replaced.
    return QStringLiteral("%1 \"%2\" caption \"%3\" icon %4 buttons [%5]")
        .arg(vorpel::test::describe(request.kind), request.text, request.caption,
             vorpel::test::describe(request.icon), buttons.join(QLatin1Char(',')));
}

QString describe(const FileDialogRequest& request)
{
    // Indexed by the numeric value of request.kind, so the names must stay in the order of that
    // enumeration and cover it completely.
    static const char* const kinds[] = {"Open", "OpenWithPreview", "Save"};
    return QStringLiteral("%1 dialog \"%2\" filter \"%3\" file \"%4\" folder \"%5\"")
        .arg(QString::fromLatin1(kinds[static_cast<int>(request.kind)]), request.title,
             request.filter, request.fileName, request.initialFolder);
}

} // namespace

void ScriptedDialogs::expectMessage(DialogButton answer)
{
    messageAnswers_.push_back(answer);
}

void ScriptedDialogs::expectFileDialog(std::optional<FileDialogResult> answer)
{
    // The flag keeps a cancelled dialog apart from a result that happens to be empty; the default
    // value stored beside a false flag is not returned.
    fileDialogAnswers_.push_back({answer.has_value(), answer.value_or(FileDialogResult{})});
}

void ScriptedDialogs::expectFolder(std::optional<QString> answer)
{
    folderAnswers_.push_back({answer.has_value(), answer.value_or(QString())});
}

void ScriptedDialogs::expectAbout()
{
    // An about box returns nothing, so a count of the expected ones is enough of a script.
    ++aboutAnswers_;
}

void ScriptedDialogs::expectPassword(std::optional<QString> answer)
{
    passwordAnswers_.push_back({answer.has_value(), answer.value_or(QString())});
}

DialogButton ScriptedDialogs::message(const MessageRequest& request)
{
    // Recorded before anything else, so the hook already finds this request at the back of
    // messages.
    messages.push_back(request);
    if (onMessage)
        onMessage(request);
    // Checked after the hook has run, which lets a hook script the answer to the very message it
    // is looking at.
    if (messageAnswers_.empty()) {
        ADD_FAILURE() << "unscripted message: " << describe(request).toStdString();
        return DialogButton::Cancel;
    }
    const DialogButton answer = messageAnswers_.front();
    messageAnswers_.pop_front();
    return answer;
}

std::optional<FileDialogResult> ScriptedDialogs::fileDialog(const FileDialogRequest& request)
{
    fileDialogs.push_back(request);
    if (onFileDialog)
        onFileDialog(request);
    if (fileDialogAnswers_.empty()) {
        ADD_FAILURE() << "unscripted file dialog: " << describe(request).toStdString();
        return std::nullopt;
    }
    // Copied out, because pop_front destroys the element that front refers to.
    const ScriptedAnswer<FileDialogResult> answer = fileDialogAnswers_.front();
    fileDialogAnswers_.pop_front();
    if (!answer.given)
        return std::nullopt;
    return answer.value;
}

std::optional<QString> ScriptedDialogs::browseFolder(const FolderRequest& request)
{
    folders.push_back(request);
    // As in message, the hook runs between the recording and the look at the queue.
    if (onFolder)
        onFolder(request);
    if (folderAnswers_.empty()) {
        ADD_FAILURE() << "unscripted folder browser: \"" << request.title.toStdString()
                      << "\" start \"" << request.startFolder.toStdString() << "\"";
        return std::nullopt;
    }
    const ScriptedAnswer<QString> answer = folderAnswers_.front();
    folderAnswers_.pop_front();
    if (!answer.given)
        return std::nullopt;
    return answer.value;
}

void ScriptedDialogs::about(QWidget*, const QString& productText, const QString& makerLine)
{
    abouts.emplace_back(productText, makerLine);
    // The count must not drop below zero: a negative count would make allAnswersUsed false
    // although nothing is waiting.
    if (aboutAnswers_ == 0) {
        ADD_FAILURE() << "unscripted about box: \"" << productText.toStdString() << "\" / \""
                      << makerLine.toStdString() << "\"";
        return;
    }
    --aboutAnswers_;
}

// Works like browseFolder but has no hook to call.
std::optional<QString> ScriptedDialogs::password(const PasswordRequest& request)
{
    passwords.push_back(request);
    if (passwordAnswers_.empty()) {
        ADD_FAILURE() << "unscripted password question: \"" << request.label.toStdString() << "\"";
        return std::nullopt;
    }
    const ScriptedAnswer<QString> answer = passwordAnswers_.front();
    passwordAnswers_.pop_front();
    if (!answer.given)
        return std::nullopt;
    return answer.value;
}

bool ScriptedDialogs::allAnswersUsed() const
{
    return messageAnswers_.empty() && fileDialogAnswers_.empty() && folderAnswers_.empty()
        && aboutAnswers_ == 0 && passwordAnswers_.empty();
}

QString ScriptedDialogs::unusedAnswers() const
{
    // Grouped by kind, not in the order scripted: expectFolder(std::nullopt) followed by
    // expectMessage(DialogButton::Yes) gives "message -> Yes; folder -> cancel".
    QStringList unused;
    for (DialogButton answer : messageAnswers_)
        unused << QStringLiteral("message -> %1").arg(describe(answer));
    for (const auto& answer : fileDialogAnswers_)
        unused << QStringLiteral("file dialog -> %1")
                      .arg(answer.given ? QStringLiteral("\"%1\"").arg(answer.value.path)
                                        : QStringLiteral("cancel"));
    for (const auto& answer : folderAnswers_)
        unused << QStringLiteral("folder -> %1")
                      .arg(answer.given ? QStringLiteral("\"%1\"").arg(answer.value)
                                        : QStringLiteral("cancel"));
    for (int i = 0; i < aboutAnswers_; ++i)
        unused << QStringLiteral("about");
    // The scripted password itself is left out of the text; only a cancelled question is marked.
    for (const auto& answer : passwordAnswers_)
        unused << (answer.given ? QStringLiteral("password") : QStringLiteral("password -> cancel"));
    return unused.join(QStringLiteral("; "));
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const MessageRequest& request : messages)
        texts << request.text;
    return texts;
}

} // namespace vorpel::test
