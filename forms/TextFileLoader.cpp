/*
 * Joins the file readers to a question for the user. Both entry points pass the file service, the
 * path and their target to a join routine, along with a callback that shows the format warning and
 * returns true to read on. That routine decides whether to ask; lastAnswer is written only in the
 * callback, so it keeps its old value when nothing is asked.
 */
#include "forms/TextFileLoader.h"

#include "forms/AnswerCode.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "system/JoinFiles.h"

namespace vorpel {

namespace {

const QString kFormatWarning = QStringLiteral("ファイル形式が違います。\nそのまま読み込みは可能です"
                                              "が、データの一部読み込めない可能性が有ります。\n"
                                              "読み込み開始は「はい(Y)」");

// The format warning: the user decides whether a file that does not read as text is read
// line by line.
bool askToReadAnyway(Services& services, QWidget& mainWindow, int& lastAnswer)
{
    const DialogButton answer = showWarning(services.dialogs, mainWindow, kFormatWarning,
                                            {DialogButton::Yes, DialogButton::No});
    // Stored before the answer is judged, so a No is recorded as well as a Yes.
    lastAnswer = answerCode(answer);
    return answer == DialogButton::Yes;
}

} // namespace

void loadTextFileInto(TextBuffer& richEdit, const std::string& programPath, Services& services,
                      QWidget& mainWindow, int& lastAnswer)
{
    loadJoinText(richEdit, services.files, programPath,
                 [&] { return askToReadAnyway(services, mainWindow, lastAnswer); });
}

void appendTextFile(JoinSink& output, const std::string& programPath, Services& services,
                    QWidget& mainWindow, int& lastAnswer)
{
    appendJoinText(output, services.files, programPath,
                   [&] { return askToReadAnyway(services, mainWindow, lastAnswer); });
}

} // namespace vorpel
