#pragma once
// The join itself, without a window: every listed file's text read the way the join takes it and
// appended to the output in list order. The join window and vorpel-batch both run this, so the
// two write the same bytes for the same list.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class FileNamespace;
class TextBuffer;

// Where the joined texts go.
class JoinSink {
public:
    virtual ~JoinSink() = default;
    // Adds text after everything appended before.
    virtual void append(std::string text) = 0;
    // Storage of a text already written, to read the next file into (empty).
    virtual std::string recycledBuffer() = 0;
};

// One file's text into the buffer: the file read whole, its text taken up to the first NUL
// byte. When that leaves nothing (an empty file, or a NUL first), readAnyway() decides: true
// reads the file line by line (fallbackTextLines), false leaves the buffer empty. Throws
// FileError::cannotOpen when the file cannot be read, the buffer then empty: a join must never
// go on with the file before it still in the buffer.
void loadJoinText(TextBuffer& buffer, const FileNamespace& files, std::string_view programPath,
                  const std::function<bool()>& readAnyway);

// What loadJoinText puts in the buffer, appended to output as the buffer writes it (CR LF line
// ends), but read and handed on in pieces of a megabyte: a file of any size is joined in
// bounded memory, with the very same bytes. readAnyway and the errors as for loadJoinText.
void appendJoinText(JoinSink& output, const FileNamespace& files, std::string_view programPath,
                    const std::function<bool()>& readAnyway);

struct JoinSteps {
    // Called before file index is read; false stops the join there (nothing more appended).
    std::function<bool(std::size_t index)> beforeFile;
    // Appends the file's text to output (appendJoinText, or the main window's appendTextFile).
    std::function<void(const std::string& programPath, JoinSink& output)> appendFile;
};

// Appends the text of every path to output, in order, each as the buffer writes it (CR LF line
// ends) with its last line ended like the others (endLastLine); nothing else between files.
// Returns how many files were appended.
std::size_t appendJoinedFiles(JoinSink& output, const std::vector<std::string>& programPaths,
                              const JoinSteps& steps);

// The output would be one of the files to join: the same name in other letter case, or the
// same file reached by another spelling (relative path, symbolic or hard link). Writing it
// would destroy that file before it is read.
bool joinOutputIsInput(const FileNamespace& files, const std::string& outputProgramPath,
                       const std::vector<std::string>& joinList);

} // namespace vorpel
