/*
 * Looks up a program's folder by comparing the start of a file name with a constant list of keys.
 * One function hands out the whole list, the other scans it from the top and stops at the first
 * match, so both see the same rows in the same order. The list is built at compile time and never
 * changes, so no call has to come before another.
 */
#include "core/SubprogramTable.h"

#include <array>

namespace vorpel {

namespace {

constexpr std::string_view TW = "TW";
constexpr std::string_view JK = "JK";
// Kept apart from JK because the folder text goes into paths as written; merging the two would
// change the paths of those six programs.
constexpr std::string_view Jk = "Jk"; // a capital J and a small k: six programs are filed so

// The array takes its length from the rows listed here. Keys and folders are views of string
// literals, which live as long as the program, so callers may keep them.
constexpr std::array kRows = std::to_array<SubprogramRow>({
    // folder "TW"
    {"O9500", TW}, {"O9502", TW}, {"O9610", TW}, {"O9612", TW}, {"O9636", TW}, {"O9503", TW},
    {"O9570", TW}, {"O9571", TW}, {"O9504", TW}, {"O9572", TW}, {"O9528", TW}, {"O9529", TW},
    {"O9530", TW}, {"O9531", TW}, {"O9532", TW}, {"O9550", TW}, {"O9583", TW}, {"O9533", TW},
    {"O9534", TW}, {"O9538", TW}, {"O9537", TW}, {"O9535", TW}, {"O9536", TW}, {"O9589", TW},
    {"O9505", TW}, {"O9506", TW}, {"O9509", TW}, {"O9510", TW}, {"O9511", TW}, {"O9512", TW},
    {"O9513", TW}, {"O9514", TW}, {"O9508", TW}, {"O9555", TW}, {"O9556", TW}, {"O9557", TW},
    {"O9558", TW}, {"O9559", TW}, {"O9560", TW}, {"O9561", TW}, {"O9562", TW}, {"O9563", TW},
    {"O9625", TW}, {"O9626", TW}, {"O9627", TW}, {"O9628", TW}, {"O9629", TW}, {"O9630", TW},
    {"O9633", TW}, {"O9637", TW}, {"O9638", TW}, {"O9580", TW}, {"O9639", TW}, {"O9640", TW},
    {"O9641", TW}, {"O9565", TW}, {"O9566", TW}, {"O9567", TW}, {"O9507", TW}, {"O9576", TW},
    {"O9622", TW}, {"O9579", TW}, {"O9520", TW}, {"O9521", TW}, {"O9522", TW}, {"O9523", TW},
    {"O9577", TW}, {"O9524", TW}, {"O9710", TW}, {"O9525", TW}, {"O9526", TW}, {"O9587", TW},
    {"O9631", TW}, {"O9632", TW}, {"O9527", TW}, {"O9578", TW}, {"O9581", TW}, {"O9582", TW},
    {"O9584", TW}, {"O9585", TW}, {"O9540", TW}, {"O9568", TW}, {"O9551", TW}, {"O9573", TW},
    {"O9541", TW}, {"O9542", TW}, {"O9543", TW}, {"O9544", TW}, {"O9545", TW}, {"O9546", TW},
    {"O9547", TW}, {"O9548", TW}, {"O9574", TW}, {"O9586", TW}, {"O9575", TW}, {"O9635", TW},
    {"O9592", TW}, {"O9590", TW}, {"O9615", TW}, {"O9616", TW}, {"O9606", TW}, {"O9597", TW},
    {"O9623", TW}, {"O9598", TW}, {"O9604", TW}, {"O9634", TW}, {"O9609", TW}, {"O9613", TW},
    {"O9599", TW}, {"O9601", TW}, {"O9614", TW}, {"O9603", TW}, {"O9617", TW}, {"O9618", TW},
    {"O9619", TW}, {"O9620", TW}, {"O9621", TW}, {"O9591", TW},
    // folder "JK", six of them "Jk"
    {"O9001", JK}, {"O9002", JK}, {"O9010", JK}, {"O9011", JK}, {"O9012", Jk}, {"O9013", JK},
    {"O9014", JK}, {"O9015", JK}, {"O9016", JK}, {"O9017", JK}, {"O9018", JK}, {"O9020", JK},
    {"O9021", JK}, {"O9022", JK}, {"O9023", Jk}, {"O9024", JK}, {"O9025", JK}, {"O9026", JK},
    {"O9027", JK}, {"O9028", JK}, {"O9029", JK}, {"O9100", JK}, {"O9101", JK}, {"O9102", JK},
    {"O9103", JK}, {"O9104", JK}, {"O9105", JK}, {"O9110", Jk}, {"O9111", Jk}, {"O9112", JK},
    {"O9113", JK}, {"O9116", JK}, {"O9117", JK}, {"O9118", JK}, {"O9300", JK}, {"O9301", JK},
    {"O9302", JK}, {"O9303", JK}, {"O9304", Jk}, {"O9305", JK}, {"O9306", JK}, {"O9307", JK},
    {"O9308", JK}, {"O9309", JK}, {"O9400", JK}, {"O9401", JK}, {"O9402", JK}, {"O9403", JK},
    {"O9405", JK}, {"O9406", JK}, {"O9407", JK}, {"O9408", JK}, {"O9409", JK}, {"O9412", JK},
    {"O9450", JK}, {"O9456", JK}, {"PLGSB", JK}, {"TRVSB", JK}, {"SHLSB", JK}, {"ENKSB", JK},
    {"DRSS1", Jk}, {"DRSS2", JK}, {"SUB1", JK}, {"SUB2", JK}, {"SUB3", JK},
});

// Stops the build when a row is lost or added by accident: 118 rows for TW and 65 for JK and Jk. A
// deliberate change of rows must change this number too; a mistyped key is not noticed.
static_assert(kRows.size() == 183);

} // namespace

std::span<const SubprogramRow> subprogramTable()
{
    // The span refers to the constant array itself, so nothing is copied.
    return kRows;
}

std::optional<std::string_view> subprogramFolder(std::string_view fileName)
{
    for (const SubprogramRow& row : kRows) {
        // Compares case-sensitively and ignores what follows the key: "O9012.NC" gives "Jk",
        // "SUB12" matches "SUB1" and gives "JK", while "o9012" and "O901" match nothing.
        if (fileName.starts_with(row.key))
            return row.folder;
    }
    return std::nullopt;
}

} // namespace vorpel
