#pragma once
// The join's reading of one file done the simple way, as a reference for the tests: the file read
// whole into the text buffer and its text taken up to the first NUL byte; when that leaves
// nothing, readAnyway() decides whether it is read line by line (fallbackTextLines). The join
// itself streams each file in pieces (appendJoinText) and must write exactly what this gives.
#include <functional>
#include <string_view>

namespace vorpel {
class FileNamespace;
class TextBuffer;
} // namespace vorpel

namespace vorpel::test {

// Throws FileError::cannotOpen when the file cannot be read, the buffer then left as it was
// emptied: nothing of an earlier file remains in it.
void loadJoinText(TextBuffer& buffer, const FileNamespace& files, std::string_view programPath,
                  const std::function<bool()>& readAnyway);

} // namespace vorpel::test
