#pragma once
// Whether a text's line ends are already all CR LF, so that it can be written out as it is.
#include <string_view>

namespace vorpel {

// True when every CR is followed by an LF and every LF follows a CR (also for text without any
// line end). Runs at memory speed: a join checks hundreds of megabytes this way.
bool lineEndsAreAllCrLf(std::string_view text);

} // namespace vorpel
