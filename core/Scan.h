#pragma once
// The file presence scan without its window: every shown line of the link list is turned into a
// program path, each path is tested, found paths are collected, missing ones are reported.
// The window supplies the services (progress label, pauses, warning box, file test).
#include "core/LinkLines.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

struct ScanServices {
    // A regular file exists at the program path (a folder does not count).
    std::function<bool(const std::string& path)> fileExists;
    // The path under test ("" for a line naming no file); the window shows it.
    std::function<void(const std::string& path)> showProgress;
    // The pause after each file found (paced by the caller).
    std::function<void()> afterFound;
    // The missing-file warning; returns after the user's OK.
    std::function<void(const std::string& path)> reportMissing;
};

// Turns every line through EntryPath (scan variant), in order, and returns FoundFiles: each
// found path followed by ";" (empty when nothing was found). A service left empty is not called,
// except fileExists, without which nothing is found.
std::string runScan(const LinkLines& shownLines, const ScanServices& services);

// What a scan found, twice: FoundFiles as above, and the same entries as the list spells them
// (EntryPathAsListed), each followed by ";". Split with splitFoundFiles, the two give the same
// number of pieces, in the same order: a ";" stands at the same place in both spellings. The
// first drives every lookup; the second is what the history records and shows.
struct ScanResult {
    std::string foundFiles;
    std::string listedFiles;
};
ScanResult runScanAsListed(const LinkLines& shownLines, const ScanServices& services);

// The paths of FoundFiles, one per entry. The final ";" gives no empty entry; a path that held a
// ";" of its own falls apart into its pieces, as everywhere FoundFiles is split.
std::vector<std::string> splitFoundFiles(std::string_view foundFiles);

} // namespace vorpel
