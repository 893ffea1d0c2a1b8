#include "core/Scan.h"

#include "core/Cp932Text.h"
#include "core/EntryPath.h"

namespace vorpel {

std::string runScan(const LinkLines& shownLines, const ScanServices& services)
{
    std::string foundFiles; // every scan starts from nothing
    for (const std::string_view line : shownLines) {
        const std::string path = EntryPath(line, EntryVariant::Scan);
        if (services.showProgress)
            services.showProgress(path);
        if (path.empty())
            continue; // a line that names no file is passed over silently
        if (services.fileExists && services.fileExists(path)) {
            foundFiles += path;
            foundFiles += ';';
            if (services.afterFound)
                services.afterFound();
        } else if (services.reportMissing) {
            services.reportMissing(path);
        }
    }
    return foundFiles;
}

std::vector<std::string> splitFoundFiles(std::string_view foundFiles)
{
    return cp932::split(foundFiles, ";");
}

} // namespace vorpel
