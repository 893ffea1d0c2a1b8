/*
 * Walks the shown lines in order, turns each into a path and sorts it into found or missing
 * through the caller's services. The services run synchronously, so a pause or warning holds up
 * the scan.
 */
#include "core/Scan.h"

#include "core/Cp932Text.h"
#include "core/EntryPath.h"

namespace vorpel {

std::string runScan(const LinkLines& shownLines, const ScanServices& services)
{
    return runScanAsListed(shownLines, services).foundFiles;
}

ScanResult runScanAsListed(const LinkLines& shownLines, const ScanServices& services)
{
    ScanResult found; // every scan starts from nothing
    for (const std::string_view line : shownLines) {
        const EntryPaths entry = EntryPathAsListed(line, EntryVariant::Scan);
        const std::string& path = entry.path;
        // Called before the empty test, so a line that names no file passes "" on.
        if (services.showProgress)
            services.showProgress(path);
        if (path.empty())
            continue; // a line that names no file is passed over silently
        // Without a fileExists service, each named path goes to reportMissing.
        if (services.fileExists && services.fileExists(path)) {
            found.foundFiles += path;
            found.foundFiles += ';';
            // Appended in the same branch as foundFiles, which keeps the entries of both in step.
            found.listedFiles += entry.listed;
            found.listedFiles += ';';
            if (services.afterFound)
                services.afterFound();
        } else if (services.reportMissing) {
            services.reportMissing(path);
        }
    }
    return found;
}

std::vector<std::string> splitFoundFiles(std::string_view foundFiles)
{
    return cp932::split(foundFiles, ";");
}

} // namespace vorpel
