#include "batch/BatchContext.h"
#include "batch/BatchRun.h"

namespace vorpel {

int runCheck(BatchContext& context, const std::vector<std::string>& shownLines)
{
    context.scan(shownLines); // only the missing files matter: FoundFiles is not split
    return context.report.missing.empty() ? kExitDone : kExitIncomplete;
}

} // namespace vorpel
