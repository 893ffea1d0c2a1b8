#pragma once
// The history of join output names kept in NAME.lst beside the program: newest first, at most
// 20 entries after a join.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

inline constexpr std::size_t kNameHistoryLimit = 20;

// The lines of the file as a list box loads them: CR LF, LF and CR end a line; a final line end
// adds no entry; an empty first line gives an empty first entry. Not cut to the limit.
std::vector<std::string> parseNameList(std::string_view fileBytes);

// Each name followed by CR LF; an empty list gives an empty file.
std::string serializeNameList(const std::vector<std::string>& names);

// typed goes in front; the first later entry equal to it byte for byte (letter case counts) is
// removed; the list is then cut to kNameHistoryLimit entries.
void pushJoinName(std::vector<std::string>& history, const std::string& typed);

} // namespace vorpel
