#include "platform/Codec.h"

#include <cerrno>
#include <iconv.h>

namespace vorpel {
namespace {

// "CP932" is Windows-31J: 0x5C stays "\" and 0x7E stays "~".
constexpr const char* kCp932 = "CP932";

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    void reset() { iconv(handle_, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much of in as it can into out (which must be large enough for all of it).
    // Returns 0 when everything was converted, else errno (EILSEQ, EINVAL); in and out are
    // advanced past what was converted.
    int convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft)
    {
        char* input = const_cast<char*>(in); // iconv's signature is not const-correct
        const std::size_t rc = iconv(handle_, &input, &inLeft, &out, &outLeft);
        in = input;
        if (rc == static_cast<std::size_t>(-1))
            return errno;
        // Flush any shift state (none for these code pages, but it costs nothing).
        iconv(handle_, nullptr, nullptr, &out, &outLeft);
        return 0;
    }

private:
    iconv_t handle_;
};

bool isAscii(std::string_view bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Converts the whole text or nothing. worstGrowth bounds output bytes per input byte.
std::optional<std::string> convertStrict(const char* to, const char* from, std::string_view bytes,
                                         std::size_t worstGrowth)
{
    Converter converter(to, from);
    if (!converter.valid())
        return std::nullopt;
    std::string result(bytes.size() * worstGrowth + 8, '\0');
    const char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    char* out = result.data();
    std::size_t outLeft = result.size();
    if (converter.convert(in, inLeft, out, outLeft) != 0)
        return std::nullopt;
    result.resize(result.size() - outLeft);
    return result;
}

} // namespace

QString decodeCp932(std::string_view bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));

    Converter converter("UTF-8", kCp932);
    if (!converter.valid())
        return QString(static_cast<qsizetype>(bytes.size()), QChar::ReplacementCharacter);

    // One code page 932 byte never becomes more than three UTF-8 bytes, and a byte that does
    // not decode becomes the three bytes of U+FFFD: the buffer always suffices.
    std::string utf8(bytes.size() * 3 + 8, '\0');
    const char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    while (inLeft > 0) {
        if (converter.convert(in, inLeft, out, outLeft) == 0)
            break;
        // A byte that starts no valid character (or a lead byte cut off at the end) is shown
        // as U+FFFD, and decoding goes on with the next byte so that the rest stays readable.
        static constexpr char kReplacement[] = "\xEF\xBF\xBD";
        for (int i = 0; i < 3; ++i)
            *out++ = kReplacement[i];
        outLeft -= 3;
        ++in;
        --inLeft;
        converter.reset();
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size() - outLeft));
}

EncodeResult encodeCp932(const QString& text)
{
    EncodeResult result;
    const qsizetype units = text.size();

    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        result.bytes = text.toLatin1().toStdString();
        return result;
    }

    // Little-endian UTF-16 spelled out byte by byte, so that the input offset where iconv stops
    // is twice the index of the offending unit on any host.
    std::string input;
    input.reserve(static_cast<std::size_t>(units) * 2);
    for (const QChar c : text) {
        input.push_back(static_cast<char>(c.unicode() & 0xFF));
        input.push_back(static_cast<char>(c.unicode() >> 8));
    }

    Converter converter(kCp932, "UTF-16LE");
    std::string output(static_cast<std::size_t>(units) * 2 + 8, '\0');
    const char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const int error = converter.valid() ? converter.convert(in, inLeft, out, outLeft) : EINVAL;
    if (error == 0) {
        output.resize(output.size() - outLeft);
        result.bytes = std::move(output);
        return result;
    }

    const qsizetype index = converter.valid() ? static_cast<qsizetype>(in - input.data()) / 2 : 0;
    UnencodableChar failure;
    const bool pair = index + 1 < units && text.at(index).isHighSurrogate()
                      && text.at(index + 1).isLowSurrogate();
    failure.character = text.mid(index, pair ? 2 : 1);
    // lastIndexOf with -1 would search from the end, so the first unit is handled apart.
    const qsizetype lineStart = index == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), index - 1) + 1;
    failure.line = static_cast<int>(text.left(index).count(QLatin1Char('\n'))) + 1;
    failure.column = static_cast<int>(index - lineStart) + 1;
    result.failure = std::move(failure);
    return result;
}

std::optional<std::string> cp932ToUtf8(std::string_view bytes)
{
    if (isAscii(bytes))
        return std::string(bytes);
    return convertStrict("UTF-8", kCp932, bytes, 3);
}

std::optional<std::string> utf8ToCp932(std::string_view bytes)
{
    if (isAscii(bytes))
        return std::string(bytes);
    return convertStrict(kCp932, "UTF-8", bytes, 2);
}

} // namespace vorpel
