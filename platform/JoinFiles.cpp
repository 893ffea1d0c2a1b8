#include "platform/JoinFiles.h"

#include "core/JoinRules.h"
#include "core/PlainText.h"
#include "core/TextBuffer.h"
#include "platform/FileIdentity.h"
#include "platform/FileIo.h"
#include "platform/FileNamespace.h"

#include <optional>

namespace vorpel {

void loadJoinText(TextBuffer& buffer, const FileNamespace& files, std::string_view programPath,
                  const std::function<bool()>& readAnyway)
{
    // The previous file's storage is reused: a join reads file after file of megabytes.
    std::string bytes = buffer.releaseText();
    readProgramFileInto(files, programPath, bytes);
    const std::size_t textSize = beforeNul(bytes).size();
    if (textSize > 0) {
        // The usual case: the text up to the first NUL, taken over without another copy.
        bytes.resize(textSize);
        buffer.takeText(std::move(bytes));
        return;
    }
    buffer.clear();
    if (readAnyway && readAnyway()) {
        for (const std::string& line : fallbackTextLines(bytes))
            buffer.appendLine(line);
    }
}

std::size_t appendJoinedFiles(JoinSink& output, TextBuffer& buffer,
                              const std::vector<std::string>& programPaths, const JoinSteps& steps)
{
    std::size_t appended = 0;
    for (std::size_t i = 0; i < programPaths.size(); ++i) {
        if (steps.beforeFile && !steps.beforeFile(i))
            break;
        // The buffer's text goes to the output whole while the next file is read into storage
        // that an earlier text has left.
        buffer.takeText(output.recycledBuffer());
        steps.loadFile(programPaths[i]);
        std::string text = buffer.takePlainText();
        endLastLine(text);
        output.append(std::move(text));
        ++appended;
    }
    return appended;
}

bool joinOutputIsInput(const FileNamespace& files, const std::string& outputProgramPath,
                       const std::vector<std::string>& joinList)
{
    if (joinNameClashesByText(outputProgramPath, joinList))
        return true;
    const std::optional<std::string> outputHost = files.hostPathForCreate(outputProgramPath);
    if (!outputHost)
        return false;
    for (const std::string& path : joinList) {
        const std::optional<std::string> inputHost = files.resolve(path);
        if (inputHost && sameFile(files.system(), *outputHost, *inputHost))
            return true;
    }
    return false;
}

} // namespace vorpel
