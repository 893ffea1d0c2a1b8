#pragma once
// The main window's LoadTextFile: one file's text into the text buffer RichEdit1, for the join.
// The file is read whole and its text taken up to the first NUL byte; when that leaves nothing
// the user is warned, and may have the file read line by line instead.
#include <string>

class QWidget;

namespace vorpel {

class JoinSink;
class TextBuffer;
struct Services;

// Throws FileError::cannotOpen when the file cannot be read: the join must not go on with the
// text of the file before it still in the buffer. lastAnswer receives the format warning's
// answer (answerCode) when it is asked.
void loadTextFileInto(TextBuffer& richEdit, const std::string& programPath, Services& services,
                      QWidget& mainWindow, int& lastAnswer);

// What LoadTextFile puts in the buffer, written to output as the buffer writes it, but read
// and handed on in pieces (appendJoinText): the join's way of reading a file of any size. The
// format warning, its answer and the errors are as for LoadTextFile.
void appendTextFile(JoinSink& output, const std::string& programPath, Services& services,
                    QWidget& mainWindow, int& lastAnswer);

} // namespace vorpel
