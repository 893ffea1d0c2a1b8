#include "core/EditorRules.h"

#include "core/Cp932Text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace vorpel {

std::string maskExtension(std::string_view mask)
{
    // Masks are code page 932: ";" and "." are looked for on character boundaries, so a
    // double-byte character whose trail byte looks like one is not cut.
    const std::size_t semicolon = cp932::find(mask, ";");
    if (semicolon != cp932::npos)
        mask = mask.substr(0, semicolon);
    const std::size_t dot = cp932::findLastOf(mask, ".");
    if (dot == cp932::npos)
        return {};
    const std::string_view extension = mask.substr(dot + 1);
    if (cp932::contains(extension, "*") || cp932::contains(extension, "?"))
        return {};
    return std::string(extension);
}

std::optional<std::string> saveDefaultExtension(int maskNo, std::string_view user1Mask,
                                                std::string_view user2Mask)
{
    switch (maskNo) {
    case 1:
    case 5:
        return std::string("lst");
    case 2:
        return std::string("txt");
    case 3:
        return maskExtension(user1Mask);
    case 4:
        return maskExtension(user2Mask);
    case 6:
        return std::string();
    default:
        return std::nullopt;
    }
}

std::string editorTextFromFile(std::string_view fileBytes)
{
    std::string text;
    text.reserve(fileBytes.size());
    for (std::size_t i = 0; i < fileBytes.size(); ++i) {
        const char c = fileBytes[i];
        if (c != '\r') {
            text += c;
            continue;
        }
        text += '\n';
        if (i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n')
            ++i;
    }
    return text;
}

namespace {

// Calls visit(line) for each LF-separated line of text, the last one included.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

bool isAscii(std::string_view line)
{
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Code page 932 writes a few characters with two or three codes, each always two bytes long.
// The codec writes each with one of them, so a loaded line the codec writes differently has
// the same length and differs only in such codes.
constexpr std::uint16_t codeAt(std::string_view text, std::size_t i)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(text[i]) << 8
                                      | static_cast<unsigned char>(text[i + 1]));
}

// Calls visit(position, code) for each two-byte character of text.
template <typename Visit>
void forEachDoubleByte(std::string_view text, Visit&& visit)
{
    for (std::size_t i = 0; i < text.size(); i += cp932::charLength(text, i)) {
        if (cp932::charLength(text, i) == 2)
            visit(i, codeAt(text, i));
    }
}

// What the editor keeps of the loaded text to write the user's lines the way the file had them.
class KeptLines {
public:
    KeptLines(std::string_view loadedText, const LineAsWritten& asWritten)
    {
        std::vector<std::string_view> nonAscii;
        forEachLine(loadedText, [&](std::string_view line) {
            if (isAscii(line))
                return; // ASCII has one code per character
            nonAscii.push_back(line);
            std::string written = asWritten(line);
            const bool rewritten = written != line;
            if (rewritten && written.size() == line.size())
                learnFileCodes(line, written);
            Candidates& candidates = byWritten_[std::move(written)];
            candidates.lines.push_back(line);
            candidates.rewritten = candidates.rewritten || rewritten;
        });
        // A text every loaded line spells as the codec does needs nothing kept.
        for (auto it = byWritten_.begin(); it != byWritten_.end();)
            it = it->second.rewritten ? std::next(it) : byWritten_.erase(it);
        // A character the file also writes with the codec's code has no code of the file's own.
        if (!fileCodes_.empty()) {
            for (const std::string_view line : nonAscii)
                forEachDoubleByte(line, [&](std::size_t, std::uint16_t code) {
                    if (const auto found = fileCodes_.find(code); found != fileCodes_.end())
                        found->second = 0;
                });
        }
    }

    // The bytes for an edited line: a loaded line's own bytes when it reads as one, otherwise
    // the line with each character of two codes in the code the file uses for it.
    std::string_view bytesFor(std::string_view edited)
    {
        if (byWritten_.empty())
            return edited;
        const auto found = byWritten_.find(std::string(edited));
        if (found == byWritten_.end())
            return inFileCodes(edited);
        Candidates& candidates = found->second;
        // In order, so that lines of equal text keep their own codes; a line met more often
        // than it was loaded (copied by the user) takes the last one's.
        const std::string_view bytes = candidates.lines[candidates.next];
        if (candidates.next + 1 < candidates.lines.size())
            ++candidates.next;
        return bytes;
    }

private:
    // Records, for each code the codec writes where the loaded line had another, the file's
    // code; a character the file writes in two ways of its own gets none (0).
    void learnFileCodes(std::string_view line, std::string_view written)
    {
        forEachDoubleByte(line, [&](std::size_t i, std::uint16_t fileCode) {
            const std::uint16_t codecCode = codeAt(written, i);
            if (codecCode == fileCode)
                return;
            const auto [entry, inserted] = fileCodes_.emplace(codecCode, fileCode);
            if (!inserted && entry->second != fileCode)
                entry->second = 0;
        });
    }

    std::string_view inFileCodes(std::string_view edited)
    {
        if (fileCodes_.empty())
            return edited;
        changed_.assign(edited);
        forEachDoubleByte(edited, [&](std::size_t i, std::uint16_t code) {
            const auto found = fileCodes_.find(code);
            if (found == fileCodes_.end() || found->second == 0)
                return;
            changed_[i] = static_cast<char>(found->second >> 8);
            changed_[i + 1] = static_cast<char>(found->second & 0xFF);
        });
        return changed_;
    }

    struct Candidates {
        std::vector<std::string_view> lines;
        std::size_t next = 0;
        bool rewritten = false;
    };
    std::unordered_map<std::string, Candidates> byWritten_;
    std::unordered_map<std::uint16_t, std::uint16_t> fileCodes_; // codec's code -> file's
    std::string changed_;                                        // the last line inFileCodes gave
};

} // namespace

std::string fileTextFromEditor(std::string_view editedText, std::string_view loadedText,
                               const LineAsWritten& asWritten)
{
    KeptLines kept(loadedText, asWritten);
    std::string file;
    file.reserve(editedText.size() + editedText.size() / 16);
    bool first = true;
    forEachLine(editedText, [&](std::string_view line) {
        if (!first)
            file += "\r\n";
        first = false;
        file += kept.bytesFor(line);
    });
    return file;
}

std::string clipboardEntry(std::string_view pickedPath)
{
    std::string entry = "FILE=";
    entry += pickedPath;
    return entry;
}

} // namespace vorpel
