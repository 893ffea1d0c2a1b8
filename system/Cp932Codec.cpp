#include "system/Cp932Codec.h"

#include "core/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iconv.h>
#include <unordered_map>
#include <vector>

namespace vorpel {
namespace {

constexpr bool isLeadByte(unsigned b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Lead bytes 0x81-0x9F and 0xE0-0xFC: 60 rows of 256 trail bytes.
constexpr std::size_t pairIndex(unsigned lead, unsigned trail)
{
    const unsigned row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F;
    return row * 256 + trail;
}

constexpr bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// The characters Windows' code page 932 has and iconv's table lacks.
struct WindowsByte {
    unsigned char byte;
    char16_t character;
};
constexpr std::array<WindowsByte, 5> kWindowsBytes{
    {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}}};

// One code point through iconv: the code page 932 bytes, or 0 bytes when it has none.
class CharConverter {
public:
    CharConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~CharConverter()
    {
        if (valid())
            iconv_close(handle_);
    }
    CharConverter(const CharConverter&) = delete;
    CharConverter& operator=(const CharConverter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in whole; returns the number of output bytes, or -1 when iconv refuses.
    int convert(const char* in, std::size_t inSize, char* out, std::size_t outSize)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char* input = const_cast<char*>(in); // iconv's signature is not const-correct
        char* output = out;
        std::size_t inLeft = inSize;
        std::size_t outLeft = outSize;
        if (iconv(handle_, &input, &inLeft, &output, &outLeft) == static_cast<std::size_t>(-1)
            || inLeft != 0)
            return -1;
        return static_cast<int>(outSize - outLeft);
    }

private:
    iconv_t handle_;
};

// The codec's tables, read from iconv once and then only looked up: a list of a million lines
// decodes without a call into iconv.
class Tables {
public:
    Tables()
    {
        buildDecoding();
        buildEncoding();
    }

    // Decodes bytes, handing each UTF-16 unit to put.
    template <typename Put>
    void decode(std::string_view bytes, Put&& put) const
    {
        const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t size = bytes.size();
        std::size_t i = 0;
        while (i < size) {
            const unsigned b = text[i];
            if (!isLeadByte(b)) {
                put(single_[b]);
                ++i;
                continue;
            }
            if (i + 1 < size) {
                if (const char16_t c = pairs_[pairIndex(b, text[i + 1])]) {
                    put(c);
                    i += 2;
                    continue;
                }
            }
            put(single_[b]); // the lead byte alone, as a raw byte
            ++i;
        }
    }

    // The bytes of a BMP code point: 0 for none, below 0x100 one byte, else lead << 8 | trail.
    // Code points below 0x80 are themselves and never looked up.
    std::uint16_t encoded(char16_t c) const { return encode_[c]; }

    // The character code (one byte, or lead << 8 | trail) decodes to.
    char16_t decodedCode(unsigned code) const
    {
        return code < 0x100 ? single_[code] : pairs_[pairIndex(code >> 8, code & 0xFF)];
    }

    // The character a lead byte and a trail byte form; 0 when they form none.
    char16_t pairedCharacter(unsigned lead, unsigned trail) const
    {
        return pairs_[pairIndex(lead, trail)];
    }

    // The codes of c besides encoded(c) (0 where there are fewer).
    std::array<std::uint16_t, 2> otherCodes(char16_t c) const
    {
        const auto found = otherCodes_.find(c);
        return found == otherCodes_.end() ? std::array<std::uint16_t, 2>{} : found->second;
    }

    // The raw byte that c stands for, when it is a raw lead byte (the only raw bytes that can
    // pair with the byte after them).
    std::optional<unsigned char> rawLeadByte(char32_t c) const
    {
        if (c < kRawByteBase + 0x81u || c > kRawByteBase + 0xFCu)
            return std::nullopt;
        const unsigned b = c - kRawByteBase;
        if (!isLeadByte(b) || encode_[c] != b)
            return std::nullopt;
        return static_cast<unsigned char>(b);
    }

private:
    void buildDecoding()
    {
        for (unsigned b = 0; b < 0x80; ++b)
            single_[b] = static_cast<char16_t>(b);
        for (const WindowsByte& w : kWindowsBytes)
            single_[w.byte] = w.character;

        CharConverter toUtf16("UTF-16LE", "CP932");
        if (!toUtf16.valid())
            return markUndecodedSingleBytes(); // every other byte stays a raw byte, still lossless
        const auto decodeOne = [&](const char* in, std::size_t size) -> char16_t {
            char out[8];
            if (toUtf16.convert(in, size, out, sizeof out) != 2)
                return 0;
            return static_cast<char16_t>(static_cast<unsigned char>(out[0])
                                         | static_cast<unsigned char>(out[1]) << 8);
        };
        for (unsigned b = 0xA1; b <= 0xDF; ++b) {
            const char in = static_cast<char>(b);
            single_[b] = decodeOne(&in, 1);
        }
        markUndecodedSingleBytes();
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(lead))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs_[pairIndex(lead, trail)] = decodeOne(in, 2);
            }
        }
    }

    // A single byte without a character (a lead byte, or one iconv cannot read) is a raw byte.
    void markUndecodedSingleBytes()
    {
        for (unsigned b = 0x80; b < 0x100; ++b) {
            if (single_[b] == 0 || isLeadByte(b))
                single_[b] = static_cast<char16_t>(kRawByteBase + b);
        }
    }

    void buildEncoding()
    {
        encode_.assign(0x10000, 0);
        CharConverter fromUtf16("CP932", "UTF-16LE");
        if (fromUtf16.valid()) {
            for (char32_t c = 0x80; c < 0x10000; ++c) {
                if (isSurrogate(c))
                    continue;
                const char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
                char out[8];
                const int n = fromUtf16.convert(in, 2, out, sizeof out);
                const auto first = static_cast<unsigned char>(out[0]);
                // A character iconv would write as a different ASCII character ("¥" as "\")
                // is refused instead: it would change what a path or a link line says.
                if (n == 1 && first >= 0x80)
                    encode_[c] = first;
                else if (n == 2)
                    encode_[c] =
                        static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(out[1]));
            }
        }
        // Every decoded character encodes, whatever iconv says: the round trip must hold.
        for (unsigned b = 0x80; b < 0x100; ++b) {
            if (encode_[single_[b]] == 0)
                encode_[single_[b]] = static_cast<std::uint16_t>(b);
        }
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(lead))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char16_t c = pairs_[pairIndex(lead, trail)];
                if (c != 0 && encode_[c] == 0)
                    encode_[c] = static_cast<std::uint16_t>(lead << 8 | trail);
            }
        }
        for (const WindowsByte& w : kWindowsBytes)
            encode_[w.character] = w.byte;
        collectOtherCodes();
    }

    // The characters with more than one code: each code the encoder does not write for them.
    void collectOtherCodes()
    {
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(lead))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char16_t c = pairs_[pairIndex(lead, trail)];
                const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
                if (c == 0 || encode_[c] == code)
                    continue;
                std::array<std::uint16_t, 2>& others = otherCodes_[c];
                (others[0] == 0 ? others[0] : others[1]) = code;
            }
        }
    }

    std::array<char16_t, 256> single_{};
    std::array<char16_t, 60 * 256> pairs_{};
    std::vector<std::uint16_t> encode_;
    std::unordered_map<char16_t, std::array<std::uint16_t, 2>> otherCodes_;
};

const Tables& tables()
{
    static const Tables instance;
    return instance;
}

// The code of c on its own: 0 when code page 932 has none.
unsigned codeOf(char32_t c, const Tables& table)
{
    if (c < 0x80)
        return c;
    if (c > 0xFFFF || isSurrogate(c))
        return 0;
    return table.encoded(static_cast<char16_t>(c));
}

void appendCode(std::string& out, unsigned code)
{
    if (code >= 0x100)
        out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

void appendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

bool isAsciiText(std::string_view bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::size_t decodeCp932Units(std::string_view bytes, char16_t* out)
{
    std::size_t length = 0;
    tables().decode(bytes, [&](char16_t c) { out[length++] = c; });
    return length;
}

bool appendCp932(std::string& out, char32_t c)
{
    // ASCII needs no table: the tables are read from iconv on first need.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return true;
    }
    const unsigned code = codeOf(c, tables());
    if (code == 0)
        return false;
    appendCode(out, code);
    return true;
}

std::optional<Cp932Refusal> Cp932Writer::put(char32_t c, unsigned preferred)
{
    // ASCII after anything but a raw lead byte is itself, and needs no table.
    if (c < 0x80 && rawLead_ < 0) {
        out_.push_back(static_cast<char>(c));
        return std::nullopt;
    }
    const Tables& table = tables();
    const unsigned own = codeOf(c, table);
    if (own == 0 && c != 0) // NUL is the one character whose code is 0
        return Cp932Refusal::NotInCodePage;
    const auto fits = [&](unsigned code) {
        if (rawLead_ < 0)
            return true;
        const unsigned first = code >= 0x100 ? code >> 8 : code;
        return table.pairedCharacter(static_cast<unsigned>(rawLead_), first) == 0;
    };
    unsigned chosen = own;
    // Only a preferred code of its own or a raw lead byte before it asks for c's other codes.
    if ((preferred != 0 && preferred != own) || !fits(own)) {
        const Cp932Codes codes = cp932CodesOf(static_cast<char16_t>(c));
        const unsigned* const end = codes.codes + codes.count;
        bool found =
            preferred != 0 && fits(preferred) && std::find(codes.codes, end, preferred) != end;
        if (found)
            chosen = preferred;
        for (const unsigned* code = codes.codes; !found && code != end; ++code) {
            found = fits(*code);
            chosen = *code;
        }
        if (!found)
            return Cp932Refusal::JoinsRawByte;
    }
    appendCode(out_, chosen);
    const std::optional<unsigned char> raw = table.rawLeadByte(c);
    rawLead_ = raw ? *raw : -1;
    return std::nullopt;
}

Cp932Codes cp932CodesOf(char16_t c)
{
    Cp932Codes result;
    const Tables& table = tables();
    const unsigned own = codeOf(c, table);
    if (own == 0 && c != 0)
        return result;
    result.codes[result.count++] = own;
    for (const std::uint16_t other : table.otherCodes(c)) {
        if (other != 0)
            result.codes[result.count++] = other;
    }
    return result;
}

const std::vector<cp932::SameCharacterCode>& cp932SameCharacterCodes()
{
    static const std::vector<cp932::SameCharacterCode> codes = [] {
        std::vector<cp932::SameCharacterCode> found;
        const Tables& table = tables();
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            for (unsigned trail = 0x40; isLeadByte(lead) && trail <= 0xFC; ++trail) {
                const char16_t c = table.pairedCharacter(lead, trail);
                const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
                if (c != 0 && table.encoded(c) != code)
                    found.push_back({code, table.encoded(c)});
            }
        }
        return found;
    }();
    return codes;
}

char32_t cp932OwnCharacter(char32_t c)
{
    if (c < 0x80 || c > 0xFFFF || isSurrogate(c))
        return c;
    const Tables& table = tables();
    const unsigned code = table.encoded(static_cast<char16_t>(c));
    return code == 0 ? c : table.decodedCode(code);
}

bool cp932FormsPair(unsigned char lead, unsigned char trail)
{
    return cp932PairRule().formsPair(lead, trail);
}

const cp932::PairRule& cp932PairRule()
{
    static const cp932::PairRule rule = [] {
        cp932::PairRule pairs;
        const Tables& table = tables();
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            for (unsigned trail = 0; isLeadByte(lead) && trail <= 0xFF; ++trail) {
                if (table.pairedCharacter(lead, trail) != 0)
                    pairs.allow(static_cast<unsigned char>(lead),
                                static_cast<unsigned char>(trail));
            }
        }
        return pairs;
    }();
    return rule;
}

std::optional<std::string> cp932ToUtf8(std::string_view bytes)
{
    if (isAsciiText(bytes))
        return std::string(bytes);
    std::string utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    tables().decode(bytes, [&](char16_t c) { appendUtf8(utf8, c); });
    return utf8;
}

std::optional<std::string> utf8ToCp932(std::string_view bytes)
{
    if (isAsciiText(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    Cp932Writer writer(out);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::optional<char32_t> c = nextUtf8(bytes, i);
        if (!c || writer.put(*c))
            return std::nullopt;
    }
    return out;
}

std::optional<unsigned char> markedByteOf(char16_t u)
{
    if (u < 0x20)
        return u == '\t' || u == '\n' || u == '\r' || u == '\f'
            ? std::nullopt
            : std::optional<unsigned char>(static_cast<unsigned char>(u));
    if (u == 0x7F || u == 0x80)
        return static_cast<unsigned char>(u);
    for (const WindowsByte& w : kWindowsBytes) {
        if (w.character == u)
            return w.byte;
    }
    // Only the raw bytes decoding can produce; the rest of that range is no character at all.
    if (u >= kRawByteBase + 0x80 && u <= kRawByteBase + 0xFF && tables().encoded(u) != 0)
        return static_cast<unsigned char>(u - kRawByteBase);
    return std::nullopt;
}

} // namespace vorpel
