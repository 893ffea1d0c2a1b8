/*
 * Runs the scan of a list against fake services and checks which files it finds, which it reports
 * missing and in what order it calls out. The helper scan records each callback in one event list,
 * so tests can compare either the results or the exact sequence. Found paths come back as one
 * string with a ";" after each, which splitFoundFiles takes apart. The later tests build their own
 * services, either to leave some unset or to compare paths exactly.
 */
#include "core/Scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace vorpel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the window would see: every service call in order.
struct ScanRun {
    // Each found path is followed by ";", the last one included, so an empty string means that
    // nothing was found.
    std::string foundFiles;
    std::vector<std::string> events;
    // Repeats the paths of the "missing:" events without the prefix, so a test can check the
    // reports without also listing the progress and pause events.
    std::vector<std::string> missing;
};

// existing: program paths of regular files. Like the file namespace, the fake ignores trailing
// blanks of a path but keeps leading ones significant.
ScanRun scan(const std::vector<std::string>& lines, const std::set<std::string>& existing)
{
    ScanRun run;
    // The callbacks hold references to run and existing, so services must not outlive this call.
    ScanServices services;
    services.fileExists = [&](const std::string& path) {
        // For "C:\NC\A.NC " the lookup uses "C:\NC\A.NC", although the scan still receives and
        // returns the path with its blank. A path of blanks alone is looked up as the empty
        // string.
        const std::size_t end = path.find_last_not_of(' ');
        return existing.count(end == std::string::npos ? "" : path.substr(0, end + 1)) > 0;
    };
    services.showProgress = [&](const std::string& path) { run.events.push_back("show:" + path); };
    services.afterFound = [&] { run.events.push_back("pause"); };
    services.reportMissing = [&](const std::string& path) {
        run.events.push_back("missing:" + path);
        run.missing.push_back(path);
    };
    run.foundFiles = runScan(lines, services);
    return run;
}

TEST(Scan, linesOfTheList_giveFoundFilesAndMissingReports)
{
    // The entries are in capitals because the scan capitalizes a path before asking for it:
    // "c:\nc\a.nc" is found as "C:\NC\A.NC". The special folder is recognized before that step,
    // which is why "rel" stays an ordinary folder and is reported as "REL".
    const std::set<std::string> disk = {"C:\\NC\\A.NC", "C:\\NC\\B.NC", "C:\\A;B.NC",
                                        "D:\\NC\\TW\\O9500.NC0"};
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string foundFiles;
        std::vector<std::string> missing;
    } cases[] = {
        {"lower-case keyword and path", {"file=c:\\nc\\a.nc"}, "C:\\NC\\A.NC;", {}},
        {"blank after the keyword stays in front of the path",
         {"FILE= C:\\NC\\A.NC"},
         "",
         {" C:\\NC\\A.NC"}},
        {"blank before a comment stays at the end of the path",
         {"FILE=C:\\NC\\A.NC ; part one"},
         "C:\\NC\\A.NC ;",
         {}},
        {"a line cut at /* keeps its ;", {"FILE=C:\\A;B.NC /* x"}, "C:\\A;B.NC ;", {}},
        {"every keyword removed", {"FILE=FILE=C:\\NC\\A.NC"}, "C:\\NC\\A.NC;", {}},
        {"special folder resolved", {"FILE=D:\\NC\\REL\\O9500"}, "D:\\NC\\TW\\O9500.NC0;", {}},
        {"special folder in lower case is an ordinary entry",
         {"FILE=D:\\NC\\rel\\O9500"},
         "",
         {"D:\\NC\\REL\\O9500"}},
        {"a file listed twice is found twice",
         {"FILE=C:\\NC\\A.NC", "FILE=C:\\NC\\B.NC", "FILE=C:\\NC\\A.NC"},
         "C:\\NC\\A.NC;C:\\NC\\B.NC;C:\\NC\\A.NC;",
         {}},
        {"three missing files, three reports in list order",
         {"FILE=C:\\X1.NC", "FILE=C:\\NC\\A.NC", "FILE=C:\\X2.NC", "FILE=C:\\X3.NC"},
         "C:\\NC\\A.NC;",
         {"C:\\X1.NC", "C:\\X2.NC", "C:\\X3.NC"}},
        {"blank, comment and keyword-less lines are passed over silently",
         {"", "   ", "; FILE=C:\\NC\\A.NC", "/* note", "FILE = C:\\NC\\A.NC", "O1000"},
         "",
         {}},
        {"special entry matching no table row names no file", {"FILE=D:\\NC\\REL\\O1234"}, "", {}},
    };
    for (const Case& c : cases) {
        const ScanRun run = scan(c.lines, disk);
        EXPECT_EQ(run.foundFiles, c.foundFiles) << c.name;
        EXPECT_EQ(run.missing, c.missing) << c.name;
    }
}

// The path is shown before the result is known, so a missing file has its "show:" event ahead of
// its report. A line that names no file shows an empty path, which replaces the one shown before
// it.
TEST(Scan, eachLineShowsItsPath_thenPausesAfterAFoundFileOnly)
{
    const ScanRun run =
        scan({"FILE=C:\\NC\\A.NC", "; comment", "FILE=C:\\NC\\NONE.NC", "FILE=C:\\NC\\B.NC"},
             {"C:\\NC\\A.NC", "C:\\NC\\B.NC"});
    EXPECT_THAT(run.events,
                ElementsAre("show:C:\\NC\\A.NC", "pause", "show:", "show:C:\\NC\\NONE.NC",
                            "missing:C:\\NC\\NONE.NC", "show:C:\\NC\\B.NC", "pause"));
}

TEST(Scan, emptyList_findsNothingAndCallsNothing)
{
    const ScanRun run = scan({}, {"C:\\NC\\A.NC"});
    EXPECT_EQ(run.foundFiles, "");
    EXPECT_THAT(run.events, IsEmpty());
}

// Calling an empty std::function throws, so the scan has to test each service before using it.
// Without fileExists no file counts as found, and the result is an empty string.
TEST(Scan, servicesLeftEmpty_areNotCalled)
{
    ScanServices services;
    services.fileExists = [](const std::string&) { return true; };
    EXPECT_EQ(runScan({"FILE=C:\\A.NC", ""}, services), "C:\\A.NC;");
    EXPECT_EQ(runScan({"FILE=C:\\A.NC"}, ScanServices{}), "");
}

TEST(Scan, splitFoundFiles_givesOnePathPerEntry)
{
    struct Case {
        const char* foundFiles;
        std::vector<std::string> paths;
    } cases[] = {
        {"", {}},
        {"C:\\NC\\A.NC;", {"C:\\NC\\A.NC"}},
        {"C:\\NC\\A.NC;C:\\NC\\B.NC;", {"C:\\NC\\A.NC", "C:\\NC\\B.NC"}},
        {"C:\\NC\\A.NC ;", {"C:\\NC\\A.NC "}},
        // A path that kept a ";" falls apart, as wherever FoundFiles is split.
        {"C:\\A;B.NC ;", {"C:\\A", "B.NC "}},
        // "表" is 0x95 0x5C: a double-byte name stays whole.
        {"C:\\\x95\x5C.NC;", {"C:\\\x95\x5C.NC"}},
        // The walk goes on from each ";" by characters: a lead byte in a later path takes the
        // byte after it, ";" included, as it would in a walk from the start.
        {"C:\\A.NC;C:\\\x81;D.NC;", {"C:\\A.NC", "C:\\\x81;D.NC"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitFoundFiles(c.foundFiles), c.paths) << c.foundFiles;
}

TEST(Scan, asListed_pairsEachFoundPathWithTheListsSpellingOfIt)
{
    // The literal is split after \x61 because a hex escape takes every hex digit that follows, and
    // "B" is one. The byte 0x61 is also the letter "a", but here it is a trail byte and must
    // survive the change to capitals.
    const std::set<std::string> disk = {"C:\\NC\\A.NC", "C:\\A;B.NC", "D:\\NC\\TW\\O9500.NC0",
                                        "C:\\\x83\x61"
                                        "B.NC"};
    ScanServices services;
    // Unlike the fake in scan, this one compares the path exactly, so a blank left at its end
    // would make the file missing.
    services.fileExists = [&](const std::string& path) { return disk.count(path) > 0; };
    std::vector<std::string> missing;
    services.reportMissing = [&](const std::string& path) { missing.push_back(path); };
    const ScanResult found = runScanAsListed({"file=c:\\nc\\a.nc", "FILE=c:\\nc\\gone.nc", "",
                                              "File=c:\\a;b.nc/*x", "FILE=D:\\NC\\REL\\o9500",
                                              "FILE=C:\\\x83\x61"
                                              "b.nc"},
                                             services);

    EXPECT_EQ(found.foundFiles,
              "C:\\NC\\A.NC;C:\\A;B.NC;D:\\NC\\TW\\O9500.NC0;C:\\\x83\x61"
              "B.NC;");
    // Ordinary entries keep the letter case of the list, while the special entry appears as the
    // resolved path in both strings. The missing file adds to neither, which keeps the two in
    // step.
    EXPECT_EQ(found.listedFiles,
              "c:\\nc\\a.nc;c:\\a;b.nc;D:\\NC\\TW\\O9500.NC0;C:\\\x83\x61"
              "b.nc;");
    // Split alike, the two pair up piece by piece, the path that held a ";" included.
    const std::vector<std::string> paths = splitFoundFiles(found.foundFiles);
    const std::vector<std::string> listed = splitFoundFiles(found.listedFiles);
    // Four found files give five pieces, since the path with the ";" splits in both strings.
    // Different sizes end the test here, before the pieces are indexed.
    ASSERT_EQ(paths.size(), listed.size());
    EXPECT_EQ(listed[1], "c:\\a");
    EXPECT_EQ(paths[1], "C:\\A");
    EXPECT_THAT(missing, ElementsAre("C:\\NC\\GONE.NC"));
    EXPECT_EQ(runScan({"file=c:\\nc\\a.nc"}, services), "C:\\NC\\A.NC;");
}

} // namespace
} // namespace vorpel
