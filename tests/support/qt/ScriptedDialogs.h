#pragma once
// A Dialogs service for tests: it answers from a script and records every question it was asked,
// so a test can check texts, captions, icons, buttons and positions without a real dialog.
#include "platform/Dialogs.h"

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorpel::test {

class ScriptedDialogs : public Dialogs {
public:
    ~ScriptedDialogs() override = default;

    // Each call takes the next scripted answer of its own kind, in the order scripted. A call
    // that finds no scripted answer fails the test (with the call's text) and returns Cancel /
    // none, so the code under test goes on as if the user had cancelled.
    void expectMessage(DialogButton answer);
    void expectFileDialog(std::optional<FileDialogResult> answer);
    void expectFolder(std::optional<QString> answer);
    void expectAbout();
    void expectPassword(std::optional<QString> answer);

    DialogButton message(const MessageRequest& request) override;
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) override;
    std::optional<QString> browseFolder(const FolderRequest& request) override;
    void about(QWidget* owner, const QString& productText, const QString& makerLine) override;
    std::optional<QString> password(const PasswordRequest& request) override;

    // Every call, in order, whether it was scripted or not.
    std::vector<MessageRequest> messages;
    std::vector<FileDialogRequest> fileDialogs;
    std::vector<FolderRequest> folders;
    std::vector<std::pair<QString, QString>> abouts; // product text, maker line
    std::vector<PasswordRequest> passwords;

    // True when every scripted answer has been taken.
    bool allAnswersUsed() const;
    // The answers still waiting, described for a failure message ("" when none).
    QString unusedAnswers() const;

    // Texts of the recorded messages, in order (handy for EXPECT_THAT(..., ElementsAre(...))).
    QStringList messageTexts() const;

    // Optional hooks run when a call arrives, before the answer is returned (e.g. to look at a
    // window's state mid-command, or to check that the owner is the expected window).
    std::function<void(const MessageRequest&)> onMessage;
    std::function<void(const FileDialogRequest&)> onFileDialog;
    std::function<void(const FolderRequest&)> onFolder;

private:
    // An answer that may be "cancelled" (given = false).
    template <typename T>
    struct ScriptedAnswer {
        bool given = false;
        T value;
    };

    std::deque<DialogButton> messageAnswers_;
    std::deque<ScriptedAnswer<FileDialogResult>> fileDialogAnswers_;
    std::deque<ScriptedAnswer<QString>> folderAnswers_;
    int aboutAnswers_ = 0;
    std::deque<ScriptedAnswer<QString>> passwordAnswers_;
};

// Readable names for failure messages.
QString describe(DialogButton button);
QString describe(MessageKind kind);
QString describe(MessageIcon icon);

} // namespace vorpel::test
