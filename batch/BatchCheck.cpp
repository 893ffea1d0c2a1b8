#include "batch/BatchContext.h"
#include "batch/BatchRun.h"

namespace vorpel {

int runCheck(BatchContext& context, const std::vector<std::string>& shownLines)
{
    context.scan(shownLines); // only the missing files matter: FoundFiles is not split
    const BatchReport& report = context.report;
    return report.missing.empty() && report.failed.empty() ? kExitDone : kExitIncomplete;
}

} // namespace vorpel
