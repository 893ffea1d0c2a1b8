#include "system/Cp932Codec.h"

#include "core/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iconv.h>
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
    }

    std::array<char16_t, 256> single_{};
    std::array<char16_t, 60 * 256> pairs_{};
    std::vector<std::uint16_t> encode_;
};

const Tables& tables()
{
    static const Tables instance;
    return instance;
}

// Appends the code page 932 bytes of c; false when it has none.
bool appendEncoded(std::string& out, char32_t c, const Tables& table)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return true;
    }
    if (c > 0xFFFF || isSurrogate(c))
        return false;
    const std::uint16_t code = table.encoded(static_cast<char16_t>(c));
    if (code == 0)
        return false;
    if (code >= 0x100)
        out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
    return true;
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
    return appendEncoded(out, c, tables());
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
    const Tables& table = tables();
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::optional<char32_t> c = nextUtf8(bytes, i);
        if (!c || !appendEncoded(out, *c, table))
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
