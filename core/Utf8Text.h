#pragma once
// Reading UTF-8 text: one code point at a time, strictly, and as a whole with what cannot be
// read replaced, the way the report's readers have always received the program's UTF-8 texts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

// The next code point of strict UTF-8 at i (advanced past it); nothing (i unchanged) for broken,
// cut off, overlong or surrogate sequences and for code points above U+10FFFF.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& i);

// The text a reader takes from UTF-8 bytes: a leading byte order mark is dropped (it names the
// encoding, it is no character), and each byte that starts no valid sequence becomes U+FFFD,
// one for each such byte, so the rest of the text is read as it stands. Valid text without a
// leading mark comes back as it was.
std::string decodedUtf8(std::string_view bytes);

} // namespace vorpel
