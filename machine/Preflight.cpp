#include "machine/Preflight.h"

#include "core/Cp932Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace vorpel {
namespace {

constexpr int kMaxONumber = 999999999; // more digits than any control has: kept, never wrapped

std::string_view lineEndBytes(ProgramLineEnd eob)
{
    switch (eob) {
    case ProgramLineEnd::CrLf: return "\r\n";
    case ProgramLineEnd::Lf: return "\n";
    case ProgramLineEnd::Cr: return "\r";
    case ProgramLineEnd::AsIs: break;
    }
    return {};
}

bool isLineBreak(char c)
{
    // Nearly every byte of a program lies above CR: one comparison passes it.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= '\r' && (byte == '\r' || byte == '\n');
}

// The position of the next CR or LF from i, or size.
std::size_t nextLineBreak(std::string_view bytes, std::size_t i)
{
    while (i < bytes.size() && !isLineBreak(bytes[i]))
        ++i;
    return i;
}

// The length of the line end at i (CR LF, or a lone CR or LF).
std::size_t lineBreakLength(std::string_view bytes, std::size_t i)
{
    return bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
}

// True when every line end of bytes is eol already: the text goes as it is, uncopied.
bool endsLinesWith(std::string_view bytes, std::string_view eol)
{
    for (std::size_t i = nextLineBreak(bytes, 0); i < bytes.size();) {
        const std::size_t length = lineBreakLength(bytes, i);
        if (bytes.substr(i, length) != eol)
            return false;
        i = nextLineBreak(bytes, i + length);
    }
    return true;
}

// CR LF, a lone LF and a lone CR each become one eol. CR and LF lie below 0x40, where no trail
// byte of a double-byte character does, so a byte walk cannot cut a character.
std::string withLineEnds(std::string bytes, std::string_view eol)
{
    if (endsLinesWith(bytes, eol))
        return bytes;
    const std::string_view in = bytes;
    std::string out;
    out.reserve(in.size() + in.size() / 32);
    std::size_t start = 0;
    for (std::size_t i = nextLineBreak(in, 0); i < in.size(); i = nextLineBreak(in, start)) {
        out.append(in, start, i - start);
        out += eol;
        start = i + lineBreakLength(in, i);
    }
    out.append(in, start);
    return out;
}

// The program's own first line end; a program of one line has none and takes CR LF, the line
// end of the programs the shop's lists are written with.
std::string_view ownLineEnd(std::string_view bytes)
{
    const std::size_t i = bytes.find_first_of("\r\n");
    if (i == std::string_view::npos)
        return "\r\n";
    if (bytes[i] == '\n')
        return "\n";
    return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? "\r\n" : "\r";
}

struct PercentLines {
    bool start = false;
    bool end = false;
    std::size_t afterStart = 0; // where the text after the start "%" line begins
};

// A "%" line is a line whose first non-blank character is "%". The end line must be another
// line than the start one: a program of a lone "%" still lacks its end.
PercentLines percentLinesOf(std::string_view bytes)
{
    PercentLines found;
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return found;
    if (bytes[first] == '%') {
        found.start = true;
        const std::size_t eol = bytes.find_first_of("\r\n", first);
        found.afterStart = eol == std::string_view::npos ? bytes.size() : eol;
    }
    const std::size_t lastChar = bytes.find_last_not_of(" \t\r\n");
    const std::size_t lineStart = [&] {
        const std::size_t eol = bytes.find_last_of("\r\n", lastChar);
        return eol == std::string_view::npos ? 0 : eol + 1;
    }();
    const std::size_t lastLineFirst = bytes.find_first_not_of(" \t", lineStart);
    found.end = bytes[lastLineFirst] == '%' && !(found.start && lastLineFirst == first);
    return found;
}

bool isAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string paddedONumber(int number)
{
    std::string digits = std::to_string(number);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

std::string lastComponent(std::string_view listed)
{
    // UTF-8 here: "\" and "/" never occur inside a character's bytes.
    const std::size_t slash = listed.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? listed : listed.substr(slash + 1));
}

std::size_t utf8Characters(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Why no control takes that name, or empty when it is a name.
std::string nameFault(const MachineProfile& profile, std::string_view name)
{
    if (name.empty())
        return "名前が空です";
    if (name == "." || name == "..")
        return "\".\" と \"..\" はフォルダーを指します";
    if (name.find('/') != std::string_view::npos)
        return "\"/\" を含みます";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "制御文字を含みます";
    }
    if (profile.channel == MachineChannelKind::Ftp && name.front() == '-')
        return "\"-\" で始まる名前は FTP サーバーにオプションと読まれます";
    return {};
}

struct Position {
    int line = 0;
    int column = 0; // in characters: what an editor's status line shows
};

std::string positionText(Position at)
{
    return std::to_string(at.line) + " 行 " + std::to_string(at.column) + " 文字目";
}

// One walk over the program for what is found by position.
struct ProgramScan {
    std::optional<Position> nonAscii;  // the first byte of 0x80 or above, anywhere
    std::optional<Position> lowerCase; // the first a-z outside comments
    char lowerLetter = 0;
};

// True when bytes hold a byte of 0x80 or above, or a lower-case letter anywhere: only then has
// the walk below anything to find. Eight bytes at a time; no carry crosses a byte, since a word
// with a high bit set answers before the sums.
bool mayHoldFinding(std::string_view bytes)
{
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    constexpr std::uint64_t kFromA = 0x1F1F1F1F1F1F1F1FULL;  // 0x61 + 0x1F = 0x80
    constexpr std::uint64_t kPastZ = 0x0505050505050505ULL;  // 0x7B + 0x05 = 0x80
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        if ((word & kHigh) != 0)
            return true;
        if (((word + kFromA) & ~(word + kPastZ) & kHigh) != 0)
            return true;
    }
    for (; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80 || (c >= 'a' && c <= 'z'))
            return true;
    }
    return false;
}

ProgramScan scanProgram(std::string_view bytes)
{
    ProgramScan scan;
    if (!mayHoldFinding(bytes))
        return scan;
    int line = 1;
    int column = 1;
    bool inComment = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' || c == '\n') {
            i += c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
            ++line;
            column = 1;
            inComment = false; // a comment never runs over its block
            continue;
        }
        if (c >= 0x80) {
            if (!scan.nonAscii)
                scan.nonAscii = Position{line, column};
            if (scan.lowerCase)
                break; // both found: the rest cannot change the row
            i += cp932::charLength(bytes, i);
        } else {
            if (c == '(')
                inComment = true;
            else if (c == ')')
                inComment = false;
            else if (!inComment && c >= 'a' && c <= 'z' && !scan.lowerCase) {
                scan.lowerCase = Position{line, column};
                scan.lowerLetter = static_cast<char>(c);
                if (scan.nonAscii)
                    break;
            }
            ++i;
        }
        ++column;
    }
    return scan;
}

void add(PreflightRow& row, PreflightVerdict verdict, std::string message)
{
    row.findings.push_back(PreflightFinding{verdict, std::move(message)});
    row.verdict = std::max(row.verdict, verdict);
}

std::string rangeText(const ONumberRange& range)
{
    return "O" + paddedONumber(range.first) + "～O" + paddedONumber(range.last);
}

} // namespace

std::string frameProgram(const MachineProfile& profile, std::string fileBytes)
{
    // The file's own bytes are framed in place: a program is copied only when its line ends
    // change or a "%" line goes in front.
    std::string framed = profile.eob == ProgramLineEnd::AsIs
                             ? std::move(fileBytes)
                             : withLineEnds(std::move(fileBytes), lineEndBytes(profile.eob));
    if (!profile.percent)
        return framed;
    const PercentLines percent = percentLinesOf(framed);
    const std::string eol(profile.eob == ProgramLineEnd::AsIs ? ownLineEnd(framed)
                                                              : lineEndBytes(profile.eob));
    if (!percent.end) {
        if (!framed.empty() && framed.back() != '\r' && framed.back() != '\n')
            framed += eol;
        framed += '%';
        framed += eol;
    }
    if (!percent.start)
        framed.insert(0, "%" + eol);
    return framed;
}

std::optional<int> programONumber(std::string_view programBytes)
{
    const PercentLines percent = percentLinesOf(programBytes);
    std::size_t i = percent.start ? percent.afterStart : 0;
    bool inComment = false;
    bool afterLetter = false;
    while (i < programBytes.size()) {
        const auto c = static_cast<unsigned char>(programBytes[i]);
        if (c >= 0x80) {
            i += cp932::charLength(programBytes, i);
            afterLetter = false;
            continue;
        }
        ++i;
        if (c == '\r' || c == '\n') {
            inComment = false;
        } else if (c == '(') {
            inComment = true;
        } else if (c == ')') {
            inComment = false;
        } else if (!inComment && (c == 'O' || c == ':') && !afterLetter && i < programBytes.size() &&
                   programBytes[i] >= '0' && programBytes[i] <= '9') {
            // "GOTO10" of a macro is no O word: an O word begins a word, after no letter.
            int number = 0;
            for (; i < programBytes.size() && programBytes[i] >= '0' && programBytes[i] <= '9'; ++i)
                number = number > kMaxONumber / 10 ? kMaxONumber
                                                   : std::min(kMaxONumber, number * 10 + (programBytes[i] - '0'));
            return number;
        }
        afterLetter = isAsciiLetter(c);
    }
    return std::nullopt;
}

PreflightRow preflightProgram(const MachineProfile& profile, std::string_view listedName,
                              std::string_view programBytes)
{
    PreflightRow row;
    row.listed = std::string(listedName);
    row.bytes = programBytes.size();
    row.oNumber = programONumber(programBytes);

    if (profile.names == ProgramNaming::ONumber) {
        if (row.oNumber)
            row.targetName = "O" + paddedONumber(*row.oNumber) + profile.extension;
        else
            add(row, PreflightVerdict::Refused,
                "O 番号がありません。この機械へは O 番号の名前で送ります（Names=onumber）。");
    } else {
        row.targetName = lastComponent(listedName);
    }

    if (profile.oNumbers) {
        if (row.oNumber && (*row.oNumber < profile.oNumbers->first || *row.oNumber > profile.oNumbers->last))
            add(row, PreflightVerdict::Refused,
                "O 番号 O" + paddedONumber(*row.oNumber) + " が機械の受け付ける範囲 " +
                    rangeText(*profile.oNumbers) + " の外です。");
        else if (!row.oNumber && profile.names != ProgramNaming::ONumber)
            add(row, PreflightVerdict::Warning,
                "O 番号がないため、機械の受け付ける範囲 " + rangeText(*profile.oNumbers) +
                    " に入るか確かめられません。");
    }

    if (programBytes.find_first_not_of(" \t\r\n%") == std::string_view::npos)
        add(row, PreflightVerdict::Warning, "プログラムが空です。");

    if (!profile.percent) {
        const PercentLines percent = percentLinesOf(programBytes);
        const char* missing = !percent.start && !percent.end ? "始めと終わり"
                              : !percent.start                ? "始め"
                              : !percent.end                  ? "終わり"
                                                              : nullptr;
        if (missing != nullptr)
            add(row, PreflightVerdict::Warning,
                std::string("プログラムの") + missing +
                    "に % の行がありません（この機械の設定は Percent=0 で、% を足しません）。");
    }

    const ProgramScan scan = scanProgram(programBytes);
    if (profile.ascii && scan.nonAscii)
        add(row, PreflightVerdict::Refused,
            positionText(*scan.nonAscii) + "に ASCII でない文字があります（この機械は ASCII だけを受け付けます）。");
    if (scan.lowerCase)
        add(row, PreflightVerdict::Warning,
            positionText(*scan.lowerCase) + "に小文字 \"" + std::string(1, scan.lowerLetter) +
                "\" があります（コメントの外）。");

    if (profile.maxBytes && row.bytes > *profile.maxBytes)
        add(row, PreflightVerdict::Refused,
            "大きさ " + std::to_string(row.bytes) + " バイトが機械の上限 " +
                std::to_string(*profile.maxBytes) + " バイトを超えます。");

    if (profile.names == ProgramNaming::AsIs || row.oNumber) {
        const std::string quoted = "送り先の名前 \"" + row.targetName + "\" ";
        if (const std::string fault = nameFault(profile, row.targetName); !fault.empty())
            add(row, PreflightVerdict::Refused, quoted + "は使えません（" + fault + "）。");
        const std::size_t length = utf8Characters(row.targetName);
        if (profile.maxName && length > *profile.maxName)
            add(row, PreflightVerdict::Refused,
                quoted + "は " + std::to_string(length) + " 文字で、機械の上限 " +
                    std::to_string(*profile.maxName) + " 文字を超えます。");
        if (profile.ascii && !isAscii(row.targetName))
            add(row, PreflightVerdict::Refused,
                quoted + "に ASCII でない文字があります（この機械は ASCII の名前だけを受け付けます）。");
    }
    return row;
}

void markTargetClashes(const MachineProfile& profile, std::vector<PreflightRow>& rows)
{
    // A control's FTP server and a share of a Windows machine take "o1234.nc" for "O1234.NC".
    const bool ignoreCase = profile.channel == MachineChannelKind::Ftp ||
                            profile.channel == MachineChannelKind::Folder;
    auto keyOf = [ignoreCase](const std::string& name) {
        std::string key = name;
        if (ignoreCase)
            for (char& c : key)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
        return key;
    };
    std::unordered_map<std::string, std::size_t> firstOf;
    firstOf.reserve(rows.size());
    std::vector<std::optional<std::size_t>> otherOf(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].targetName.empty())
            continue; // already refused for having no name
        const auto [at, inserted] = firstOf.emplace(keyOf(rows[i].targetName), i);
        if (inserted)
            continue;
        otherOf[i] = at->second;
        if (!otherOf[at->second])
            otherOf[at->second] = i;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!otherOf[i])
            continue;
        const PreflightRow& other = rows[*otherOf[i]];
        add(rows[i], PreflightVerdict::Refused,
            std::to_string(*otherOf[i] + 1) + " 番目の " + other.listed + " と送り先の名前 \"" +
                rows[i].targetName + "\" が同じです" +
                (ignoreCase ? "（大文字と小文字は区別されません）。" : "。"));
    }
}

bool anyRefused(const std::vector<PreflightRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(),
                       [](const PreflightRow& row) { return row.verdict == PreflightVerdict::Refused; });
}

} // namespace vorpel
