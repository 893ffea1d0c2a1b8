#include "forms/TextFileLoader.h"

#include "core/JoinRules.h"
#include "core/TextBuffer.h"
#include "forms/AnswerCode.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/Services.h"

namespace vorpel {

namespace {

const QString kFormatWarning = QStringLiteral(
    "ファイル形式が違います。\nそのまま読み込みは可能ですが、データの一部読み込めない可能性が有ります。\n"
    "読み込み開始は「はい(Y)」");

} // namespace

void LoadTextFile(TextBuffer& richEdit, const std::string& programPath, Services& services,
                  QWidget& mainWindow, int& lastAnswer)
{
    // The previous file's storage is reused: a join reads file after file of megabytes. A file
    // that cannot be read ends the join with its error, the buffer left empty.
    std::string bytes = richEdit.releaseText();
    readProgramFileInto(services.files, programPath, bytes);
    const std::size_t nul = bytes.find('\0');
    if (nul != 0 && !bytes.empty()) {
        // The usual case: the text up to the first NUL, taken over without another copy.
        if (nul != std::string::npos)
            bytes.resize(nul);
        richEdit.takeText(std::move(bytes));
        return;
    }
    richEdit.clear();
    {
        const DialogButton answer = showWarning(services.dialogs, mainWindow, kFormatWarning,
                                                {DialogButton::Yes, DialogButton::No});
        lastAnswer = answerCode(answer);
        if (answer == DialogButton::Yes) {
            for (const std::string& line : fallbackTextLines(bytes))
                richEdit.appendLine(line);
        }
    }
    if (bytes.empty())
        richEdit.clear();
}

} // namespace vorpel
