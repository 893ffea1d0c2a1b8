#include "batch/BatchContext.h"
#include "batch/BatchRun.h"

#include <string>

namespace vorpel {

namespace {

// The check's last line: "<count> 個のファイルが有ります。", the files found, after the missing ones.
constexpr char kFilesFound[] = " 個のファイルが有ります。";

} // namespace

int runCheck(BatchContext& context, const std::vector<std::string>& shownLines)
{
    context.scan(shownLines); // only the missing files matter: FoundFiles is not split
    const BatchReport& report = context.report;
    context.say(std::to_string(report.found) + kFilesFound);
    return report.missing.empty() && report.failed.empty() ? kExitDone : kExitIncomplete;
}

} // namespace vorpel
