/*
 * Loads one file into the buffer, using its text before the first NUL or, if that is empty and the
 * caller agrees, its fallback lines.
 */
#include "tests/support/WholeFileJoinText.h"

#include "core/JoinRules.h"
#include "core/PlainText.h"
#include "core/TextBuffer.h"
#include "system/FileIo.h"

namespace vorpel::test {

void loadJoinText(TextBuffer& buffer, const FileNamespace& files, std::string_view programPath,
                  const std::function<bool()>& readAnyway)
{
    std::string bytes = buffer.releaseText();
    readProgramFileInto(files, programPath, bytes);
    const std::size_t textSize = beforeNul(bytes).size();
    if (textSize > 0) {
        // For the five bytes "AB", NUL, "CD", textSize is 2 and only "AB" is kept.
        bytes.resize(textSize);
        buffer.takeText(std::move(bytes));
        return;
    }
    buffer.clear();
    // An empty readAnyway counts as a no, and the buffer stays empty.
    if (readAnyway && readAnyway()) {
        for (const std::string& line : fallbackTextLines(bytes))
            buffer.appendLine(line);
    }
}

} // namespace vorpel::test
