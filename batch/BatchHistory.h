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
std::optional<long long> parseLocalTime(const std::string& text, bool endOfDay);

} // namespace vorpel
