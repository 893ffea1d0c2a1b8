#include "platform/Codec.h"

#include <algorithm>

namespace vorpel {

QString decodeCp932(std::string_view bytes)
{
    if (isAsciiText(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    const std::size_t length = decodeCp932Units(bytes, reinterpret_cast<char16_t*>(text.data()));
    text.truncate(static_cast<qsizetype>(length));
    return text;
}

EncodeResult encodeCp932(const QString& text)
{
    EncodeResult result;
    const qsizetype units = text.size();
    // ASCII, the usual text, needs no table: the tables are read from iconv on first need.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        result.bytes = text.toLatin1().toStdString();
        return result;
    }
    result.bytes.reserve(static_cast<std::size_t>(units) * 2);
    Cp932Writer writer(result.bytes);
    for (qsizetype index = 0; index < units; ++index) {
        if (const std::optional<Cp932Refusal> refused = writer.put(text.at(index).unicode())) {
            result.bytes.clear();
            result.failure = unencodableAt(text, index, *refused);
            return result;
        }
    }
    return result;
}

UnencodableChar unencodableAt(const QString& text, qsizetype index, Cp932Refusal reason)
{
    UnencodableChar failure;
    const bool pair = index + 1 < text.size() && text.at(index).isHighSurrogate()
        && text.at(index + 1).isLowSurrogate();
    failure.character = text.mid(index, pair ? 2 : 1);
    // lastIndexOf with -1 would search from the end, so the first unit is handled apart.
    const qsizetype lineStart = index == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), index - 1) + 1;
    failure.line = static_cast<int>(text.left(index).count(QLatin1Char('\n'))) + 1;
    failure.column = static_cast<int>(index - lineStart) + 1;
    failure.reason = reason;
    return failure;
}

QString withCp932OwnCharacters(const QString& text)
{
    const auto ownOf = [](QChar unit) {
        // Surrogates are left alone: no character beyond the BMP is in the code page.
        if (unit.unicode() < 0x80 || unit.isSurrogate())
            return unit;
        return QChar(static_cast<char16_t>(cp932OwnCharacter(unit.unicode())));
    };
    const auto first =
        std::find_if(text.begin(), text.end(), [&](QChar unit) { return ownOf(unit) != unit; });
    if (first == text.end())
        return text; // the usual case: shared, not copied
    QString result = text;
    for (qsizetype i = first - text.begin(); i < result.size(); ++i)
        result[i] = ownOf(result[i]);
    return result;
}

std::optional<unsigned char> byteShownAsMark(QChar c)
{
    return markedByteOf(c.unicode());
}

} // namespace vorpel
