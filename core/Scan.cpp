#include "core/Scan.h"

#include "core/Cp932Text.h"
#include "core/EntryPath.h"

namespace vorpel {

std::string runScan(const std::vector<std::string>& shownLines, const ScanServices& services)
{
    std::string foundFiles; // every scan starts from nothing
    for (const std::string& line : shownLines) {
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
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < foundFiles.size()) {
        const std::size_t separator = cp932::find(foundFiles, ";", start);
        if (separator == cp932::npos) {
            paths.emplace_back(foundFiles.substr(start));
            break;
        }
        paths.emplace_back(foundFiles.substr(start, separator - start));
        start = separator + 1;
    }
    return paths;
}

} // namespace vorpel
