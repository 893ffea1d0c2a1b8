#include "core/IniDocument.h"

#include "core/Cp932Text.h"
#include "core/PlainText.h"

#include <algorithm>

namespace vorpel {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// Name of the section a line opens, or none when the line is not a section header: first
// non-blank character "[" and a closing "]" on the line.
std::optional<std::string_view> sectionNameOf(std::string_view line)
{
    const std::string_view trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    const std::size_t close = cp932::find(trimmed, "]", 1);
    if (close == cp932::npos)
        return std::nullopt;
    return trimBlanks(trimmed.substr(1, close - 1));
}

struct KeyLine {
    std::string_view name;
    std::string_view value;
};

// Key and value of a "Key=Value" line; none for a line without "=".
std::optional<KeyLine> keyLineOf(std::string_view line)
{
    const std::size_t equals = cp932::find(line, "=");
    if (equals == cp932::npos)
        return std::nullopt;
    return KeyLine{trimBlanks(line.substr(0, equals)), trimBlanks(line.substr(equals + 1))};
}

// The longest prefix of at most maxBytes that does not split a double-byte character.
std::string_view cutAtCharacter(std::string_view text, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + cp932::charLength(text, end);
        if (next > maxBytes)
            break;
        end = next;
    }
    return text.substr(0, end);
}

// CR and LF can never be the trail byte of a double-byte character (trail bytes start at 0x40),
// so line ends are found byte by byte: a stray lead byte just before a line end must not swallow it.
std::string_view firstLineOf(std::string_view text)
{
    return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
}

} // namespace

IniDocument IniDocument::parse(std::string_view bytes)
{
    IniDocument document;
    document.lines_ = linesOf(bytes);
    return document;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    const std::string_view wantedSection = trimBlanks(section);
    const std::string_view wantedKey = trimBlanks(key);
    bool inSection = false;
    bool sectionSeen = false;
    for (const std::string& line : lines_) {
        if (const auto name = sectionNameOf(line)) {
            // Only the first section of a name counts, as the system's reader does.
            if (inSection)
                return std::nullopt;
            inSection = !sectionSeen && equalsIgnoringAsciiCase(*name, wantedSection);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = keyLineOf(line);
            entry && equalsIgnoringAsciiCase(entry->name, wantedKey))
            return std::string(cutAtCharacter(entry->value, kMaxValueBytes));
    }
    return std::nullopt;
}

std::vector<IniSection> IniDocument::sections() const
{
    std::vector<IniSection> found;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        const int number = static_cast<int>(i) + 1;
        if (const auto name = sectionNameOf(line)) {
            found.push_back(IniSection{std::string(*name), number, {}, {}});
            continue;
        }
        if (found.empty())
            continue;
        if (const auto entry = keyLineOf(line))
            found.back().keys.push_back(IniKeyLine{std::string(entry->name),
                                                   std::string(cutAtCharacter(entry->value, kMaxValueBytes)),
                                                   number});
        else if (!trimBlanks(line).empty())
            found.back().otherLines.push_back(IniTextLine{std::string(trimBlanks(line)), number});
    }
    return found;
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view wantedSection = trimBlanks(section);
    const std::string_view wantedKey = trimBlanks(key);
    const std::string_view written = firstLineOf(value);

    std::size_t header = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = sectionNameOf(lines_[i]);
            name && equalsIgnoringAsciiCase(*name, wantedSection)) {
            header = i;
            break;
        }
    }
    if (header == lines_.size()) {
        lines_.push_back("[" + std::string(wantedSection) + "]");
        lines_.push_back(std::string(wantedKey) + "=" + std::string(written));
        return;
    }

    std::size_t lastContent = header;
    for (std::size_t i = header + 1; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        if (sectionNameOf(line))
            break;
        if (const auto entry = keyLineOf(line);
            entry && equalsIgnoringAsciiCase(entry->name, wantedKey)) {
            lines_[i] = std::string(entry->name) + "=" + std::string(written);
            return;
        }
        if (!trimBlanks(line).empty())
            lastContent = i;
    }
    // After the section's last non-blank line, so that blank lines separating it from the next
    // section stay where they are.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                  std::string(wantedKey) + "=" + std::string(written));
}

std::string IniDocument::serialize() const
{
    std::string text;
    std::size_t size = 0;
    for (const std::string& line : lines_)
        size += line.size() + 2;
    text.reserve(size);
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace vorpel
