#pragma once
// vorpel-batch history: the transfers recorded, newest first, and the files they wrote.
#include <optional>
#include <string>

namespace vorpel {

struct BatchOptions;
struct BatchEnvironment;
class FileNamespace;

int runHistory(const BatchOptions& options, FileNamespace& files, const BatchEnvironment& env);

// "2026-12-01", "2026-12-01 14:30", "2026-12-01T14:30:05" in local time, as ms since the epoch;
// endOfDay: a date alone means the end of that day. Nothing for any other text.
// A day the calendar lacks (2026-02-31) is refused too.
std::optional<long long> parseLocalTime(const std::string& text, bool endOfDay);

// Why parseLocalTime refused the text given to option, naming the text.
std::string localTimeError(const std::string& option, const std::string& text);

// What verify and history say when neither HOME nor XDG_STATE_HOME tells where the history is.
inline constexpr char kNoHistoryPlaceText[] =
    "転送履歴の場所が分かりません（HOME も XDG_STATE_HOME も有りません）。";

} // namespace vorpel
