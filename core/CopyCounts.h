#pragma once
// The counts at the end of a copy, in the words both faces use (the window's box and
// vorpel-batch's summary line); UTF-8 text, as the messages are.
#include <cstddef>
#include <optional>
#include <string>

namespace vorpel {

struct CopyCounts {
    std::size_t copied = 0;
    std::optional<std::size_t> missing; // listed files that do not exist, where the face counts them
    std::size_t failed = 0;             // files that could not be copied
    std::optional<std::size_t> kept;    // existing targets left as they were, where counted
};

// The counts given, in the order above, separated by "、":
// "コピーしたファイル 3、コピー出来なかったファイル 1".
std::string copyCountsText(const CopyCounts& counts);

// The window's end of a copy in which some file could not be copied (each file's own error was
// shown when it failed): it says so, then how many were copied and how many not.
std::string copyFailedText(std::size_t copied, std::size_t failed);

} // namespace vorpel
