#include "platform/CommandBoundary.h"

#include "system/FileErrorText.h"

#include <exception>
#include <new>

namespace vorpel {

QString errorText(const FileError& error)
{
    return QString::fromStdString(fileErrorMessage(error));
}

namespace {

void showError(Dialogs& dialogs, QWidget* owner, const QString& text)
{
    MessageRequest request;
    request.kind = MessageKind::ErrorBox;
    request.owner = owner;
    request.text = text;
    request.caption = QStringLiteral("Vorpel");
    request.icon = MessageIcon::Error;
    request.buttons = {DialogButton::Ok};
    dialogs.message(request);
}

} // namespace

bool runCommand(Dialogs& dialogs, QWidget* owner, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const FileError& error) {
        showError(dialogs, owner, errorText(error));
    } catch (const std::bad_alloc&) {
        // Commands that know which file was too large say so with a FileError; anything else
        // still reads as a sentence rather than the library's "std::bad_alloc".
        showError(dialogs, owner, QStringLiteral("メモリが足りません。"));
    } catch (const std::exception& error) {
        showError(dialogs, owner, QString::fromUtf8(error.what()));
    } catch (...) {
        // Not an error the program knows: shown like one with an empty message.
        showError(dialogs, owner, QString());
    }
    return false;
}

} // namespace vorpel
