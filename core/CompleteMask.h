#pragma once
// Turns the extension a user typed for one of the two user-defined file types into the mask
// that the open and save dialogs are given.
#include <string>
#include <string_view>

namespace vorpel {

// For a typed text T (code page 932 bytes): T unchanged when it holds "*." anywhere; otherwise
// "*" + T when it holds "." anywhere; otherwise "*." + T. Letter case is kept. The callers never
// pass an empty text (an empty field gets its default instead).
std::string CompleteMask(std::string_view typed);

} // namespace vorpel
