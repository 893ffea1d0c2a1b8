/*
 * Translates between the words of a machine profile and the enums (for TLS, a bool) the program
 * works with. Each setting has one table of value and word pairs, and both directions search that
 * same table, so reading and writing cannot drift apart. wordOf goes from value to word, valueOf
 * from word to value by way of sameWord, and the public functions only pick the table.
 */
#include "machine/MachineWords.h"

#include <array>
#include <utility>

namespace vorpel {
namespace {

// Words match ignoring ASCII case, as the settings file's keys do.
bool sameWord(std::string_view a, std::string_view b) {
    // Rules out prefixes, and keeps b[i] in range in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, whatever the locale: 'F' - 'A' + 'a' gives 'f', so "FTP" matches
        // "ftp". Other bytes must be equal as they stand.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

template <typename Enum, std::size_t N>
std::string_view wordOf(const std::array<std::pair<Enum, std::string_view>, N>& table, Enum value) {
    for (const auto& [e, word] : table)
        if (e == value) return word;
    // Reached when the value has no row, so a new enumerator needs its row here or its word comes
    // out empty.
    return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const std::array<std::pair<Enum, std::string_view>, N>& table,
                            std::string_view word) {
    for (const auto& [e, w] : table)
        if (sameWord(w, word)) return e;
    // An unknown word is no value rather than a default; setWord in the profile reader then leaves
    // the field alone and reports failure.
    return std::nullopt;
}

constexpr std::array<std::pair<MachineChannelKind, std::string_view>, 3> kChannels{{
    {MachineChannelKind::Ftp, "ftp"},
    {MachineChannelKind::Serial, "serial"},
    {MachineChannelKind::Folder, "folder"},
}};
// The spelling here is the one written back: "crlf" is read as CrLf, and lineEndWord returns
// "CRLF".
constexpr std::array<std::pair<ProgramLineEnd, std::string_view>, 4> kLineEnds{{
    {ProgramLineEnd::AsIs, "asis"},
    {ProgramLineEnd::CrLf, "CRLF"},
    {ProgramLineEnd::Lf, "LF"},
    {ProgramLineEnd::Cr, "CR"},
}};
constexpr std::array<std::pair<ProgramNaming, std::string_view>, 2> kNamings{{
    {ProgramNaming::AsIs, "asis"},
    {ProgramNaming::ONumber, "onumber"},
}};
constexpr std::array<std::pair<SerialFlow, std::string_view>, 3> kFlows{{
    {SerialFlow::XonXoff, "xon"},
    {SerialFlow::RtsCts, "rts"},
    {SerialFlow::None, "none"},
}};
constexpr std::array<std::pair<SerialParity, std::string_view>, 3> kParities{{
    {SerialParity::Even, "E"},
    {SerialParity::Odd, "O"},
    {SerialParity::None, "N"},
}};
constexpr std::array<std::pair<SerialMode, std::string_view>, 2> kModes{{
    {SerialMode::Memory, "memory"},
    {SerialMode::Drip, "drip"},
}};
// "none" gives an optional that holds false, which is not the empty optional of an unknown word:
// callers must test has_value before the bool.
constexpr std::array<std::pair<bool, std::string_view>, 2> kTls{{
    {false, "none"},
    {true, "explicit"},
}};

} // namespace

std::string_view channelWord(MachineChannelKind kind) { return wordOf(kChannels, kind); }
std::optional<MachineChannelKind> channelFromWord(std::string_view word) { return valueOf(kChannels, word); }
std::string_view lineEndWord(ProgramLineEnd eob) { return wordOf(kLineEnds, eob); }
std::optional<ProgramLineEnd> lineEndFromWord(std::string_view word) { return valueOf(kLineEnds, word); }
std::string_view namingWord(ProgramNaming naming) { return wordOf(kNamings, naming); }
std::optional<ProgramNaming> namingFromWord(std::string_view word) { return valueOf(kNamings, word); }
std::string_view flowWord(SerialFlow flow) { return wordOf(kFlows, flow); }
std::optional<SerialFlow> flowFromWord(std::string_view word) { return valueOf(kFlows, word); }
std::string_view parityWord(SerialParity parity) { return wordOf(kParities, parity); }
std::optional<SerialParity> parityFromWord(std::string_view word) { return valueOf(kParities, word); }
std::string_view modeWord(SerialMode mode) { return wordOf(kModes, mode); }
std::optional<SerialMode> modeFromWord(std::string_view word) { return valueOf(kModes, word); }
std::string_view tlsWord(bool explicitTls) { return wordOf(kTls, explicitTls); }
std::optional<bool> tlsFromWord(std::string_view word) { return valueOf(kTls, word); }

} // namespace vorpel
