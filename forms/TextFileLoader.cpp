#include "forms/TextFileLoader.h"

#include "forms/AnswerCode.h"
#include "platform/Dialogs.h"
#include "platform/JoinFiles.h"
#include "platform/Services.h"

namespace vorpel {

namespace {

const QString kFormatWarning = QStringLiteral(
    "ファイル形式が違います。\nそのまま読み込みは可能ですが、データの一部読み込めない可能性が有ります。\n"
    "読み込み開始は「はい(Y)」");

} // namespace

void loadTextFileInto(TextBuffer& richEdit, const std::string& programPath, Services& services,
                      QWidget& mainWindow, int& lastAnswer)
{
    loadJoinText(richEdit, services.files, programPath, [&] {
        const DialogButton answer = showWarning(services.dialogs, mainWindow, kFormatWarning,
                                                {DialogButton::Yes, DialogButton::No});
        lastAnswer = answerCode(answer);
        return answer == DialogButton::Yes;
    });
}

} // namespace vorpel
