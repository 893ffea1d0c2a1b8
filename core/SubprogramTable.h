#pragma once
// The fixed table of special sub-programs: which folder ("TW", "JK" or "Jk") each program of a
// "\REL\" or "\NEC_PC\" entry really lies in.
#include <optional>
#include <span>
#include <string_view>

namespace vorpel {

struct SubprogramRow {
    std::string_view key;    // 5 capitals and digits, or 4 for "SUB1", "SUB2", "SUB3"
    std::string_view folder; // put into the path exactly as written ("Jk" keeps its small k)
};

// All rows in lookup order.
std::span<const SubprogramRow> subprogramTable();

// Folder of the first row whose key equals the first bytes of fileName (as many bytes as the key
// has); nothing when no row matches, a name shorter than a key included.
std::optional<std::string_view> subprogramFolder(std::string_view fileName);

} // namespace vorpel
