#pragma once
// The initialization-file format: "[Section]" lines opening named sections and "Key=Value" lines
// inside them. Every line that is not a key being written (comments, blank lines, sections the
// program does not know, such as a hand-written "Drives" section) is kept as it stands, so a
// write changes nothing the user put in the file besides the keys written.
// Texts are code page 932 bytes; brackets and "=" are found walking characters, since "]" (0x5D)
// can be the trail byte of a double-byte character.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// A "Key=Value" line of a section, as the enumeration hands it out.
struct IniKeyLine {
    std::string key;   // blanks around it removed, spelt as in the file
    std::string value; // blanks around it removed, cut as value() cuts it
    int line = 0;      // 1-based line in the document
};

// Any other non-blank line of a section.
struct IniTextLine {
    std::string text; // blanks around it removed
    int line = 0;     // 1-based line in the document
};

// A section with the lines under it, up to the next section.
struct IniSection {
    std::string name; // between the brackets, blanks around it removed
    int line = 0;     // 1-based line of its header
    std::vector<IniKeyLine> keys; // in the file's order, repeated keys included
    // Lines that are neither blank nor a key line: comments, or a mistake in a hand-written
    // section that whoever reads it can then point at.
    std::vector<IniTextLine> otherLines;
};

class IniDocument {
public:
    // Longest value handed out: the reader of the settings file keeps at most this many bytes.
    static constexpr std::size_t kMaxValueBytes = 2047;

    // Any bytes: lines end at CR LF, LF or CR; nothing is rejected. Never throws.
    static IniDocument parse(std::string_view bytes);

    // The first key of that name in the first section of that name. Names are matched ignoring
    // ASCII letter case; blanks (space, tab) around names and values are ignored. The value is
    // cut to at most kMaxValueBytes bytes, never inside a double-byte character.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Every section in the file's order, repeated ones included, with all its key lines: for
    // sections whose names and keys the program does not know in advance ("[Machine.NAME]").
    // Lines before the first section belong to none and are not handed out.
    std::vector<IniSection> sections() const;

    // Changes only that key's value (the line keeps the key's spelling from the file). A missing
    // key is appended after the last non-blank line of its section, a missing section at the end
    // of the document, so keys written in turn appear in that order. A value holding a line
    // break is cut there: the file's structure is never changed by a value.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    // The document's lines, each ended by CR LF.
    std::string serialize() const;

private:
    std::vector<std::string> lines_;
};

} // namespace vorpel
