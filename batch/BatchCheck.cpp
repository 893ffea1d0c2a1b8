#include "batch/BatchContext.h"
#include "batch/BatchRun.h"

namespace vorpel {

int runCheck(BatchContext& context, const std::vector<std::string>& shownLines)
{
    context.scan(shownLines);
    return context.report.missing.empty() ? kExitDone : kExitIncomplete;
}

} // namespace vorpel
