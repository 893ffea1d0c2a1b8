#pragma once
// The beginning of a file as the open dialog previews it: a file looks like text when its first
// bytes hold no NUL, and its lines are shown as read.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// The preview reads no more than this of a file: one byte short of 1 KiB, as the dialog has
// always done, so a preview shows exactly what users are used to seeing.
inline constexpr std::size_t kPreviewBytes = 1023;
// How many of those bytes decide whether the file is text.
inline constexpr std::size_t kTextTestBytes = 100;

// True when none of the first min(length, 100) bytes is a NUL. Every other byte value,
// control characters and bytes above 127 included, counts as text; a length of 0 (or less)
// gives true.
bool IsTextFile(const char* buffer, int length);

// The lines of a preview: the text ends at its first NUL (a text file can hold one only after
// its first 100 bytes), and is split at CR LF, lone LF and lone CR. A line break at the end
// leaves an empty last line, as a text box shows it; empty bytes give no line at all.
std::vector<std::string> previewLines(std::string_view bytes);

} // namespace vorpel
