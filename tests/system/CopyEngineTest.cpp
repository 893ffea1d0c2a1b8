/*
 * Runs copyFiles against a real temporary tree, with the system calls and the user replaced by
 * test doubles. CopySystemCalls passes calls on to its base class but can fail them or change the
 * source at a chosen moment; RecordingCopyUi answers questions from a script and keeps what it was
 * told. The tests then compare the files on disk, the recorded calls and the returned report. The
 * recurring rule is that a target is either the complete new file or the untouched older one, with
 * no temporary left beside it. Tests with several cases give each a folder of its own and a fresh
 * ui.
 */
#include "system/CopyEngine.h"

#include "system/FileErrorText.h"
#include "system/FileNamespace.h"
#include "system/Sha256.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace vorpel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Real calls, plus the failures a copy must survive: a disk that fills up halfway through one
// file, and a source that disappears between the scan and its copy.
class CopySystemCalls : public test::FaultySystemCalls {
public:
    // When set, each file opened for writing takes at most this many bytes; then ENOSPC.
    std::optional<std::uint64_t> spacePerFile;
    // A host path removed just before it is opened.
    std::string vanishOnOpen;
    // Called before each read of watchedSource, with which opening of it (from 0) and which
    // read through that opening (from 0): a test saves the source there.
    std::string watchedSource;
    std::function<void(int open, int read)> beforeSourceRead;
    // Called on a hasher's thread before the first read of a finished temporary target (a
    // hidden file opened to be read), with its host path: a nonzero errno fails that read.
    std::function<int(const std::string& temporary)> beforeTemporaryRead;

    // The bookkeeping below is keyed by descriptor and renewed at each successful open, because
    // the system reuses the numbers of closed files.
    int openFile(const std::string& path, unsigned flags, unsigned mode, int& fd) override
    {
        // Removed before the real call, so that the open fails with the system's own error and not
        // an invented one.
        if (!vanishOnOpen.empty() && path == vanishOnOpen)
            fs::remove(path);
        const int rc = FaultySystemCalls::openFile(path, flags, mode, fd);
        // A leading dot in the name is how a temporary target is recognised; opened without
        // OpenWrite, it is about to be read back.
        if (rc == 0 && !(flags & OpenWrite) && fs::path(path).filename().string().front() == '.') {
            const std::lock_guard lock(temporariesMutex_);
            temporaries_[fd] = path;
        }
        // Without this reset a reused descriptor would start with the bytes of the file before it
        // and run out of space too early.
        if (rc == 0 && (flags & OpenWrite))
            writtenTo_[fd] = 0;
        // The opening number comes from the path's counter, so a second copy of the same source
        // reports 1 where the first reported 0.
        if (rc == 0 && !(flags & OpenWrite) && path == watchedSource)
            watchedReads_[fd] = {opensOf_[path]++, 0};
        else if (rc == 0)
            watchedReads_.erase(fd);
        return rc;
    }
    int readFile(int fd, char* buffer, std::size_t size, std::size_t& got) override
    {
        // The count is raised while it is passed on, so the hook gets 0 for the first read through
        // this descriptor and 1 for the second.
        if (const auto watched = watchedReads_.find(fd);
            watched != watchedReads_.end() && beforeSourceRead)
            beforeSourceRead(watched->second.first, watched->second.second++);
        return FaultySystemCalls::readFile(fd, buffer, size, got);
    }
    int readFileAt(int fd, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) override
    {
        std::string temporary;
        {
            // The entry is removed when found, so the hook runs once per opening and later reads
            // of that file go straight through.
            const std::lock_guard lock(temporariesMutex_);
            if (const auto found = temporaries_.find(fd); found != temporaries_.end()) {
                temporary = found->second;
                temporaries_.erase(found);
            }
        }
        // The lock is already released here, so a hook may take its own lock or do file work
        // without holding up the other hashers.
        if (!temporary.empty() && beforeTemporaryRead) {
            if (const int rc = beforeTemporaryRead(temporary); rc != 0) {
                got = 0;
                return rc;
            }
        }
        return FaultySystemCalls::readFileAt(fd, offset, buffer, size, got);
    }
    int writeFile(int fd, const char* data, std::size_t size, std::size_t& written) override
    {
        if (spacePerFile) {
            // Doesn't wrap below zero, because the size is cut to this remainder before each
            // write.
            const std::uint64_t left = *spacePerFile - writtenTo_[fd];
            if (left == 0)
                return ENOSPC;
            // The write that reaches the limit succeeds with fewer bytes, and the next one gets
            // ENOSPC, as on a disk that fills up.
            size = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
        }
        const int rc = FaultySystemCalls::writeFile(fd, data, size, written);
        // Counts what was really written, which may be less than was asked for.
        if (rc == 0)
            writtenTo_[fd] += written;
        return rc;
    }

private:
    std::map<int, std::uint64_t> writtenTo_;
    // Lives as long as the fixture and is not reset between cases, so a case that counts openings
    // needs a source path of its own.
    std::map<std::string, int> opensOf_;
    std::map<int, std::pair<int, int>> watchedReads_; // opening, reads so far
    std::mutex temporariesMutex_;                     // the hashers read on threads of their own
    std::map<int, std::string> temporaries_;
};

// One call of CopyUi::progress, kept whole so that a test can look at the calls afterwards or
// decide on Cancel while they come.
struct ProgressCall {
    std::size_t doneFiles;
    std::size_t totalFiles;
    std::uint64_t doneBytes;
    std::uint64_t totalBytes;
    std::string path;
};

// Answers from a script and records what the copy asked and reported.
class RecordingCopyUi : public CopyUi {
public:
    bool createFolderAnswer = false;
    // Taken from the front, one per question; a test that leaves it empty thereby states that no
    // question may come.
    std::deque<ReplaceAnswer> replaceAnswers;
    // Return false to press Cancel at that call; by default the copy goes on.
    std::function<bool(const ProgressCall&)> onProgress;

    std::vector<std::string> folderQuestions;
    std::vector<std::string> replaceQuestions;
    std::vector<std::string> errorPaths;
    std::vector<std::string> errorTexts;
    std::vector<ProgressCall> progressCalls;
    std::vector<CopyReport> finishedReports;

    bool confirmCreateFolder(const std::string& programFolder) override
    {
        folderQuestions.push_back(programFolder);
        return createFolderAnswer;
    }
    ReplaceAnswer confirmReplace(const std::string& targetProgramPath) override
    {
        replaceQuestions.push_back(targetProgramPath);
        // Cancel ends the copy at once, so an unexpected question leaves the target as it was.
        if (replaceAnswers.empty()) {
            ADD_FAILURE() << "unexpected replace question: " << targetProgramPath;
            return ReplaceAnswer::Cancel;
        }
        const ReplaceAnswer answer = replaceAnswers.front();
        replaceAnswers.pop_front();
        return answer;
    }
    void reportError(const std::string& sourceProgramPath, const std::string& why) override
    {
        errorPaths.push_back(sourceProgramPath);
        errorTexts.push_back(why);
    }
    bool progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                  std::uint64_t totalBytes, const std::string& currentProgramPath) override
    {
        progressCalls.push_back({doneFiles, totalFiles, doneBytes, totalBytes, currentProgramPath});
        // The call is stored first, so the hook is given the recorded entry; without a hook the
        // answer is to go on.
        return !onProgress || onProgress(progressCalls.back());
    }
    void finished(const CopyReport& report) override { finishedReports.push_back(report); }
};

// C: is the temporary tree.
class CopyEngineTest : public ::testing::Test {
protected:
    // Uses tree, through drives(), and sys, so both must be declared before files: members are
    // built in the order of their declaration.
    CopyEngineTest() : files(drives(), sys) {}

    // Maps C: alone, which leaves the other drive letters without a folder; a test below relies on
    // that for Q:.
    DriveMap drives() const
    {
        DriveMap map;
        map.set('C', tree.root().string());
        return map;
    }
    std::string host(const std::string& relative) const
    {
        return (tree.root() / relative).string();
    }
    // The names in a folder: shows any temporary file left behind.
    std::set<std::string> namesIn(const std::string& relative) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(tree.root() / relative))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Copies with the default options; tests that need a digest call copyFiles themselves.
    CopyReport copy(const std::vector<std::string>& sources, const std::string& destination)
    {
        return copyFiles(files, sources, destination, ui);
    }

    test::TempTree tree;
    // Reached through files, so a fault or hook set here in the middle of a test applies to the
    // next copy.
    CopySystemCalls sys;
    FileNamespace files;
    RecordingCopyUi ui;
};

// Large enough to be copied in several pieces, which the tests on Cancel, full disks and late
// digests need.
const std::string kMiB3(3u << 20, 'b');

TEST_F(CopyEngineTest, copiesEachFileUnderItsOwnName_keepingTimeAndMode)
{
    tree.write("SRC/A.NC", "a1\r\na2\r\n");
    tree.write("SRC/SUB/B.NC", "b1\r\n");
    tree.mkdir("OUT");
    // Far from the present, so a target that merely got the time of its creation can't match by
    // chance.
    const auto monthsAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 90);
    fs::last_write_time(host("SRC/A.NC"), monthsAgo);
    // Mode 0640, chosen by the test and not left to the default for new files, so that keeping it
    // takes a deliberate step.
    fs::permissions(host("SRC/A.NC"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const CopyReport report = copy({"C:\\SRC\\A.NC", "C:\\SRC\\SUB\\B.NC"}, "C:\\OUT");

    EXPECT_FALSE(report.aborted);
    EXPECT_EQ(report.copied, 2u);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_THAT(namesIn("OUT"), ElementsAre("A.NC", "B.NC"));
    EXPECT_EQ(tree.read("OUT/A.NC"), "a1\r\na2\r\n");
    EXPECT_EQ(tree.read("OUT/B.NC"), "b1\r\n");
    EXPECT_EQ(fs::last_write_time(host("OUT/A.NC")), monthsAgo);
    EXPECT_EQ(fs::status(host("OUT/A.NC")).permissions(),
              fs::status(host("SRC/A.NC")).permissions());
    EXPECT_THAT(ui.folderQuestions, IsEmpty());
    EXPECT_THAT(ui.errorPaths, IsEmpty());
    // The report goes out twice, as the return value and through finished, and finished must come
    // exactly once.
    ASSERT_EQ(ui.finishedReports.size(), 1u);
    EXPECT_EQ(ui.finishedReports[0].copied, 2u);

    // Progress starts at nothing, names each file and counts every byte.
    ASSERT_FALSE(ui.progressCalls.empty());
    EXPECT_EQ(ui.progressCalls.front().doneBytes, 0u);
    EXPECT_EQ(ui.progressCalls.front().path, "C:\\SRC\\A.NC");
    // The count is of files completed before the current one: the last call still belongs to B.NC,
    // with A.NC alone done.
    EXPECT_EQ(ui.progressCalls.back().doneFiles, 1u);
    EXPECT_EQ(ui.progressCalls.back().totalFiles, 2u);
    // The 8 bytes of A.NC and the 4 of B.NC.
    EXPECT_EQ(ui.progressCalls.back().doneBytes, 12u);
    EXPECT_EQ(ui.progressCalls.back().totalBytes, 12u);
}

TEST_F(CopyEngineTest, existingTargets_followTheReplaceAnswers)
{
    using A = ReplaceAnswer;
    // The report is written as aborted, copied, failed, skipped: "No, Yes" skips A, replaces B and
    // adds C, hence {false, 2, 0, 1}.
    struct Case {
        const char* name;
        std::deque<ReplaceAnswer> answers;
        const char* finalA;
        const char* finalB;
        bool cCopied;
        std::size_t questions;
        CopyReport report;
    } cases[] = {
        {"Yes, Yes", {A::Yes, A::Yes}, "new A", "new B", true, 2, {false, 3, 0, 0}},
        {"Yes to all asks once", {A::YesToAll}, "new A", "new B", true, 1, {false, 3, 0, 0}},
        {"No, Yes", {A::No, A::Yes}, "old A", "new B", true, 2, {false, 2, 0, 1}},
        {"No, No", {A::No, A::No}, "old A", "old B", true, 2, {false, 1, 0, 2}},
        {"Cancel stops everything", {A::Cancel}, "old A", "old B", false, 1, {true, 0, 0, 0}},
        {"Yes, then Cancel", {A::Yes, A::Cancel}, "new A", "old B", false, 2, {true, 1, 0, 0}},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A new folder per case, because the tree outlives the loop and the targets of one case
        // would raise questions in the next.
        const std::string dir = "CASE" + std::to_string(++index);
        tree.write(dir + "/SRC/A.NC", "new A");
        tree.write(dir + "/SRC/B.NC", "new B");
        tree.write(dir + "/SRC/C.NC", "new C");
        tree.write(dir + "/OUT/A.NC", "old A");
        tree.write(dir + "/OUT/B.NC", "old B");
        ui = RecordingCopyUi();
        ui.replaceAnswers = c.answers;
        const std::string src = "C:\\" + dir + "\\SRC\\";

        const CopyReport report =
            copy({src + "A.NC", src + "B.NC", src + "C.NC"}, "C:\\" + dir + "\\OUT");

        EXPECT_EQ(tree.read(dir + "/OUT/A.NC"), c.finalA) << c.name;
        EXPECT_EQ(tree.read(dir + "/OUT/B.NC"), c.finalB) << c.name;
        // C.NC has no older target and so needs no question; it is missing only where a Cancel
        // stopped the copy before it.
        std::set<std::string> expectedNames = {"A.NC", "B.NC"};
        if (c.cCopied)
            expectedNames.insert("C.NC");
        EXPECT_EQ(namesIn(dir + "/OUT"), expectedNames) << c.name;
        // Asserted, since the next line reads the first question and would be out of range without
        // one.
        ASSERT_EQ(ui.replaceQuestions.size(), c.questions) << c.name;
        EXPECT_EQ(ui.replaceQuestions[0], "C:\\" + dir + "\\OUT\\A.NC") << c.name;
        EXPECT_EQ(report.aborted, c.report.aborted) << c.name;
        EXPECT_EQ(report.copied, c.report.copied) << c.name;
        // A file whose question was answered with Cancel counts neither as copied nor as skipped.
        EXPECT_EQ(report.skipped, c.report.skipped) << c.name;
        EXPECT_EQ(report.failed, 0u) << c.name;
    }
}

TEST_F(CopyEngineTest, targetInOtherLetterCase_isReplacedUnderItsOwnName)
{
    tree.write("SRC/A.NC", "new");
    // Differs from the source's name in letter case alone, which the program's paths must treat as
    // the same file.
    tree.write("OUT/a.nc", "old");
    ui.replaceAnswers = {ReplaceAnswer::Yes};

    const CopyReport report = copy({"C:\\SRC\\A.NC"}, "C:\\OUT\\");

    // The question shows the spelling found on disk, and the replaced file keeps it, so there are
    // never two files side by side.
    EXPECT_THAT(ui.replaceQuestions, ElementsAre("C:\\OUT\\a.nc"));
    EXPECT_THAT(namesIn("OUT"), ElementsAre("a.nc"));
    EXPECT_EQ(tree.read("OUT/a.nc"), "new");
    EXPECT_EQ(report.copied, 1u);
}

TEST_F(CopyEngineTest, secondFileOnATargetThisCopyWrote_failsNamingBothAndIsNeverAsked)
{
    // In each case the first source wins and the second is refused, however the two come to share
    // a target.
    struct Case {
        const char* name;
        std::vector<std::string> sources; // in the case's folder (the files below)
        bool olderTarget;                 // OUT/O1.NC is there before the copy (replaced: Yes)
    } cases[] = {
        {"same name in two folders", {"A\\O1.NC", "B\\O1.NC"}, false},
        {"names differing in letter case", {"A\\O1.NC", "B\\o1.nc"}, false},
        {"over a target that was there before", {"A\\O1.NC", "B\\O1.NC"}, true},
        {"one file listed twice", {"A\\O1.NC", "A\\O1.NC"}, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string dir = "CASE" + std::to_string(++index);
        tree.write(dir + "/A/O1.NC", "from A");
        tree.write(dir + "/B/O1.NC", "from B");
        // Needs a host file system that tells letter case apart, since B holds both O1.NC and
        // o1.nc.
        tree.write(dir + "/B/o1.nc", "from b");
        tree.write(dir + "/C/P2.NC", "from C");
        tree.mkdir(dir + "/OUT");
        if (c.olderTarget)
            tree.write(dir + "/OUT/O1.NC", "older");
        ui = RecordingCopyUi();
        // One answer for one question: if the second source asked too, the empty script would fail
        // the test.
        if (c.olderTarget)
            ui.replaceAnswers = {ReplaceAnswer::Yes};
        const std::string base = "C:\\" + dir + "\\";
        std::vector<std::string> sources;
        for (const std::string& source : c.sources)
            sources.push_back(base + source);
        sources.push_back(base + "C\\P2.NC"); // the copy goes on after the refused file

        const CopyReport report = copyFiles(files, sources, base + "OUT", ui, {true, false});

        EXPECT_EQ(tree.read(dir + "/OUT/O1.NC"), "from A") << c.name;
        EXPECT_EQ(namesIn(dir + "/OUT"), (std::set<std::string>{"O1.NC", "P2.NC"})) << c.name;
        EXPECT_EQ(ui.replaceQuestions.size(), c.olderTarget ? 1u : 0u) << c.name;
        // The error is filed under the refused source, while its text names the source that took
        // the target first.
        EXPECT_THAT(ui.errorPaths, ElementsAre(sources[1])) << c.name;
        EXPECT_THAT(ui.errorTexts,
                    ElementsAre(base + "A\\O1.NC と同じコピー先 O1.NC になるためコピーしません。"))
            << c.name;
        EXPECT_EQ(report.copied, 2u) << c.name;
        EXPECT_EQ(report.failed, 1u) << c.name;
        EXPECT_FALSE(report.aborted) << c.name;
        // The record names the target once, from the file that is in it.
        ASSERT_EQ(report.files.size(), 2u) << c.name;
        // Checked by path and digest, so a record that kept the first path but the second file's
        // bytes would be noticed.
        EXPECT_EQ(report.files[0].programPath, sources[0]) << c.name;
        EXPECT_EQ(report.files[0].sha256, sha256Hex("from A")) << c.name;
    }
}

TEST_F(CopyEngineTest, hashedCopy_recordsTheDigestOfEachTargetsBytes)
{
    // Sizes around the pieces the copy reads: none, less than one, several and a part.
    const std::vector<std::size_t> sizes = {0, 1, 100000, (512u << 10), (3u << 20) + 7};
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::string bytes(sizes[i], '\0');
        // The pattern repeats every 251 bytes, which divides no power-of-two block size, so a
        // block repeated or out of place changes the digest. Adding i gives each file a different
        // start.
        for (std::size_t b = 0; b < bytes.size(); ++b)
            bytes[b] = static_cast<char>((b * 7 + i) % 251);
        tree.write("SRC/F" + std::to_string(i) + ".NC", bytes);
        sources.push_back("C:\\SRC\\F" + std::to_string(i) + ".NC");
    }
    tree.mkdir("OUT");
    // Either option on its own must fill in the digests, so the same checks run for both.
    for (const CopyOptions options : {CopyOptions{true, false}, CopyOptions{false, true}}) {
        // Emptied between the rounds, since the targets of the first would raise replace questions
        // in the second.
        fs::remove_all(host("OUT"));
        tree.mkdir("OUT");
        ui = RecordingCopyUi();

        const CopyReport report = copyFiles(files, sources, "C:\\OUT", ui, options);

        ASSERT_EQ(report.files.size(), sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::string name = "F" + std::to_string(i) + ".NC";
            EXPECT_EQ(report.files[i].programPath, sources[i]);
            EXPECT_EQ(report.files[i].size, sizes[i]);
            // Compared with the bytes read back from the target, and the target in turn with the
            // source, so both the digest and the copy are proved.
            EXPECT_EQ(report.files[i].sha256, sha256Hex(tree.read("OUT/" + name))) << name;
            EXPECT_EQ(tree.read("OUT/" + name), tree.read("SRC/" + name)) << name;
        }
    }
}

// A hashed copy lets the kernel copy each file and hashes the finished temporary target; its
// name appears only once that digest is done. A temporary that cannot be read back is removed
// and that file fails, the older target whole; the files around it are copied as ever.
TEST_F(CopyEngineTest, hashedCopy_namesEachTargetOnlyOnceItsOwnBytesAreHashed)
{
    // Makes the fake calls offer the kernel's copy, so that the data need not pass through
    // readFile and writeFile here.
    sys.kernelCopy = true;
    tree.write("SRC/A.NC", kMiB3);
    tree.write("SRC/B.NC", "new B");
    tree.write("SRC/C.NC", "new C");
    tree.write("OUT/B.NC", "old B");
    ui.replaceAnswers = {ReplaceAnswer::Yes};
    std::mutex seenMutex;
    std::map<std::string, bool> namedWhileHashed; // each target's name, by its temporary
    sys.beforeTemporaryRead = [&](const std::string& temporary) {
        // The hook runs on the hashers' threads, possibly for two files at once, and writes to a
        // shared map.
        const std::lock_guard lock(seenMutex);
        for (const char* name : {"A.NC", "B.NC", "C.NC"}) {
            // Relies on the temporary's name containing the name of its target; otherwise the map
            // would stay empty.
            if (temporary.find(name) != std::string::npos)
                namedWhileHashed[name] = fs::exists(host(std::string("OUT/") + name));
        }
        // Fails the reading back of B alone, so its neighbours show that one failure stays with
        // one file.
        return temporary.find("B.NC") != std::string::npos ? EIO : 0;
    };

    const CopyReport report = copyFiles(files, {"C:\\SRC\\A.NC", "C:\\SRC\\B.NC", "C:\\SRC\\C.NC"},
                                        "C:\\OUT", ui, {true, false});

    // B is true because its older target is still in place; A and C had none, so their names must
    // not exist yet.
    EXPECT_EQ(namedWhileHashed,
              (std::map<std::string, bool>{{"A.NC", false}, {"B.NC", true}, {"C.NC", false}}));
    EXPECT_EQ(report.copied, 2u);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_THAT(ui.errorPaths, ElementsAre("C:\\SRC\\B.NC"));
    ASSERT_EQ(ui.errorTexts.size(), 1u);
    EXPECT_THAT(ui.errorTexts[0], HasSubstr("(" + systemReasonText(EIO) + ")"));
    EXPECT_EQ(tree.read("OUT/B.NC"), "old B");
    EXPECT_THAT(namesIn("OUT"), ElementsAre("A.NC", "B.NC", "C.NC"));
    // The failed B has no entry, so C follows A directly, in the order of the sources although
    // hashing is done on other threads.
    ASSERT_EQ(report.files.size(), 2u);
    EXPECT_EQ(report.files[0].sha256, sha256Hex(kMiB3));
    EXPECT_EQ(report.files[1].programPath, "C:\\SRC\\C.NC");
    EXPECT_EQ(report.files[1].sha256, sha256Hex("new C"));
}

TEST_F(CopyEngineTest, sourceChangedWhileCopied_isCopiedAgainOnce_elseFailsLeavingNoTarget)
{
    const std::string older = "older target";
    // Three MiB take more than one read, so there is a second read before which the source can be
    // changed.
    const std::string first(3u << 20, 'a');
    struct Case {
        const char* name;
        bool hash;
        bool byRename;             // saved the way editors do: a new file renamed over it
        // Holds opening numbers: {0} spoils the first attempt and lets the second succeed, {0, 1}
        // spoils both.
        std::set<int> changedOpen; // the opens of the source during which it changes
        bool copied;
    } cases[] = {
        {"rewritten in place once, hashed", true, false, {0}, true},
        {"rewritten in place once, not hashed", false, false, {0}, true},
        {"saved by rename once, hashed", true, true, {0}, true},
        {"rewritten during both copies, hashed", true, false, {0, 1}, false},
        {"saved by rename during both copies, not hashed", false, true, {0, 1}, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string dir = "CASE" + std::to_string(++index);
        const std::string sourceHost = host(dir + "/SRC/A.NC");
        tree.write(dir + "/SRC/A.NC", first);
        // Saved long ago: a save in the same clock tick as the write above would keep its time.
        fs::last_write_time(sourceHost, fs::file_time_type::clock::now() - std::chrono::hours(24));
        tree.write(dir + "/OUT/A.NC", older);
        ui = RecordingCopyUi();
        // A single Yes also shows that the second attempt doesn't ask about the target again.
        ui.replaceAnswers = {ReplaceAnswer::Yes};
        int opens = 0;
        std::string last = first;
        sys.watchedSource = sourceHost;
        // The second piece of the source is read after it was saved anew.
        sys.beforeSourceRead = [&](int open, int read) {
            // Grows with the highest opening that was read from, so it ends as the number of
            // attempts made.
            opens = std::max(opens, open + 1);
            // Acting on read 1 means that the first piece has already been taken from the old
            // contents, so a copy that went on would mix the two.
            if (read != 1 || c.changedOpen.count(open) == 0)
                return;
            // For opening 0 this is 3145728 times 'b', the same size as before, so size alone
            // can't show the change. For opening 1 it is 3145723 times 'c', which differs from the
            // first save even if both fall in one clock tick.
            last = std::string((3u << 20) - 5 * open, static_cast<char>('b' + open));
            if (c.byRename) {
                tree.write(dir + "/SRC/saved.tmp", last);
                // The descriptor already open keeps reading the old file, while the path now leads
                // to a new one.
                fs::rename(host(dir + "/SRC/saved.tmp"), sourceHost);
            } else {
                // The stream is a temporary, closed at the end of this statement, so the new
                // contents are in the file before the read goes on.
                std::ofstream(sourceHost, std::ios::binary | std::ios::trunc) << last;
            }
        };

        const CopyReport report = copyFiles(files, {"C:\\" + dir + "\\SRC\\A.NC"},
                                            "C:\\" + dir + "\\OUT", ui, {c.hash, false});
        // The hook refers to locals of this loop pass and must not outlive them.
        sys.beforeSourceRead = nullptr;

        // Two in all cases: one repeat after a change, and no third attempt when the second is
        // spoiled too.
        EXPECT_EQ(opens, 2) << c.name;
        EXPECT_EQ(namesIn(dir + "/OUT"), std::set<std::string>{"A.NC"}) << c.name;
        if (c.copied) {
            // The target must match the last save as a whole, not a blend of two versions.
            EXPECT_EQ(tree.read(dir + "/OUT/A.NC"), last) << c.name;
            EXPECT_EQ(report.copied, 1u) << c.name;
            EXPECT_THAT(ui.errorTexts, IsEmpty()) << c.name;
            ASSERT_EQ(report.files.size(), 1u) << c.name;
            // A copy without hashing still records the file but leaves its digest empty.
            EXPECT_EQ(report.files[0].sha256, c.hash ? sha256Hex(last) : "") << c.name;
        } else {
            EXPECT_EQ(tree.read(dir + "/OUT/A.NC"), older) << c.name;
            EXPECT_EQ(report.copied, 0u) << c.name;
            EXPECT_EQ(report.failed, 1u) << c.name;
            EXPECT_THAT(ui.errorTexts, ElementsAre("コピー中にコピー元が変更されました。"))
                << c.name;
            EXPECT_THAT(report.files, IsEmpty()) << c.name;
        }
    }
}

TEST_F(CopyEngineTest, cancelInTheMiddle_keepsEarlierFilesAndLeavesNoPartialFile)
{
    // The functions return true to go on, so each condition describes how long the copy may run.
    struct Case {
        const char* name;
        std::function<bool(const ProgressCall&)> cancelAt;
    } cases[] = {
        {"before the second file", [](const ProgressCall& p) { return p.doneFiles < 1; }},
        {"within the second file's blocks",
         [](const ProgressCall& p) { return p.doneFiles < 1 || p.doneBytes < (1u << 20) + 5; }},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string dir = "CASE" + std::to_string(++index);
        // Five bytes, which the second case adds to 1 MiB: Cancel comes at the first call with
        // 1048581 bytes done, one MiB into B.
        tree.write(dir + "/SRC/A.NC", "small");
        tree.write(dir + "/SRC/B.NC", kMiB3);
        tree.write(dir + "/SRC/C.NC", "small");
        tree.write(dir + "/OUT/B.NC", "old B");
        ui = RecordingCopyUi();
        ui.replaceAnswers = {ReplaceAnswer::Yes};
        ui.onProgress = c.cancelAt;
        const std::string src = "C:\\" + dir + "\\SRC\\";

        const CopyReport report =
            copy({src + "A.NC", src + "B.NC", src + "C.NC"}, "C:\\" + dir + "\\OUT");

        // Cancel stops the whole copy, so C.NC must not show up among the names below.
        EXPECT_TRUE(report.aborted) << c.name;
        EXPECT_EQ(report.copied, 1u) << c.name;
        EXPECT_EQ(namesIn(dir + "/OUT"), (std::set<std::string>{"A.NC", "B.NC"})) << c.name;
        // Although its replacement was agreed to, the older target stays until the new one is
        // complete.
        EXPECT_EQ(tree.read(dir + "/OUT/B.NC"), "old B") << c.name;
        ASSERT_EQ(ui.finishedReports.size(), 1u) << c.name;
        EXPECT_TRUE(ui.finishedReports[0].aborted) << c.name;
    }
}

TEST_F(CopyEngineTest, fullDisk_failsThatFileOnly_andTheOlderTargetStaysWhole)
{
    tree.write("SRC/A.NC", "small A");
    tree.write("SRC/B.NC", kMiB3);
    tree.write("SRC/C.NC", "small C");
    tree.write("OUT/B.NC", "old B");
    ui.replaceAnswers = {ReplaceAnswer::Yes};
    // The limit is 1572864 bytes for each file, not for the disk as a whole, so the small files
    // before and after B still fit.
    sys.spacePerFile = (3u << 20) / 2; // the disk fills up halfway through B

    const CopyReport report = copy({"C:\\SRC\\A.NC", "C:\\SRC\\B.NC", "C:\\SRC\\C.NC"}, "C:\\OUT");

    // A full disk counts as a failure of one file and not as a reason to stop: C is tried after B.
    EXPECT_FALSE(report.aborted);
    EXPECT_EQ(report.copied, 2u);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_THAT(ui.errorPaths, ElementsAre("C:\\SRC\\B.NC"));
    EXPECT_THAT(ui.errorTexts[0], HasSubstr("(" + systemReasonText(ENOSPC) + ")"));
    EXPECT_EQ(tree.read("OUT/B.NC"), "old B");
    EXPECT_EQ(tree.read("OUT/C.NC"), "small C");
    EXPECT_THAT(namesIn("OUT"), ElementsAre("A.NC", "B.NC", "C.NC"));
}

TEST_F(CopyEngineTest, failureWhileFinishingATarget_keepsTheOlderOneAndNoTemporary)
{
    struct Case {
        const char* name;
        // Names the error field to set, so one loop body can try a failure at each step of
        // finishing a file.
        int CopySystemCalls::*fault;
        bool hash = false; // the target's rename then waits for its digest
    } cases[] = {
        {"write", &CopySystemCalls::writeError},
        {"mode", &CopySystemCalls::changeModeError},
        {"flush", &CopySystemCalls::syncError},
        {"close", &CopySystemCalls::closeError},
        {"rename", &CopySystemCalls::renameError},
        {"write, hashed", &CopySystemCalls::writeError, true},
        {"close, hashed", &CopySystemCalls::closeError, true},
        {"rename, hashed", &CopySystemCalls::renameError, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string dir = "CASE" + std::to_string(++index);
        tree.write(dir + "/SRC/A.NC", "new A");
        tree.write(dir + "/OUT/A.NC", "old A");
        ui = RecordingCopyUi();
        ui.replaceAnswers = {ReplaceAnswer::Yes};
        // Binds as sys.*(c.fault): the field chosen by the case is set on sys, and a nonzero value
        // makes that call fail.
        sys.*c.fault = EIO;
        const CopyReport report = copyFiles(files, {"C:\\" + dir + "\\SRC\\A.NC"},
                                            "C:\\" + dir + "\\OUT", ui, {c.hash, false});
        // Cleared again, so that the next case meets its own fault alone.
        sys.*c.fault = 0;

        EXPECT_EQ(report.failed, 1u) << c.name;
        EXPECT_EQ(report.copied, 0u) << c.name;
        EXPECT_FALSE(report.aborted) << c.name;
        EXPECT_EQ(ui.errorPaths.size(), 1u) << c.name;
        EXPECT_EQ(tree.read(dir + "/OUT/A.NC"), "old A") << c.name;
        // Whichever step fails, the temporary has to be removed, including when the failing step
        // is the rename itself.
        EXPECT_THAT(namesIn(dir + "/OUT"), ElementsAre("A.NC")) << c.name;
    }
}

TEST_F(CopyEngineTest, copyOntoItself_isRefusedAndNeverTruncates)
{
    struct Case {
        const char* name;
        // Called once the source exists, because a hard link can't be made to a missing file.
        std::function<void(const fs::path& src, const fs::path& out)> makeTarget;
        const char* destination; // relative to the case folder, program notation
    } cases[] = {
        {"symbolic link",
         [](const fs::path& src, const fs::path& out) {
             fs::create_directories(out);
             fs::create_symlink(src / "A.NC", out / "A.NC");
         },
         "OUT"},
        {"hard link",
         [](const fs::path& src, const fs::path& out) {
             fs::create_directories(out);
             // Here the two paths are different names of one file with no link to follow, so
             // comparing resolved paths wouldn't reveal it.
             fs::create_hard_link(src / "A.NC", out / "A.NC");
         },
         "OUT"},
        {"the source folder in other letter case", [](const fs::path&, const fs::path&) {}, "src"},
        {"a folder linked to the source folder",
         [](const fs::path& src, const fs::path& out) { fs::create_directory_symlink(src, out); },
         "OUT"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string dir = "CASE" + std::to_string(++index);
        tree.write(dir + "/SRC/A.NC", "precious");
        c.makeTarget(tree.root() / dir / "SRC", tree.root() / dir / "OUT");
        ui = RecordingCopyUi();

        const CopyReport report =
            copy({"C:\\" + dir + "\\SRC\\A.NC"}, "C:\\" + dir + "\\" + c.destination);

        // Opening such a target for writing with truncation would empty the source before a byte
        // was read.
        EXPECT_EQ(tree.read(dir + "/SRC/A.NC"), "precious") << c.name;
        EXPECT_THAT(namesIn(dir + "/SRC"), ElementsAre("A.NC")) << c.name;
        EXPECT_THAT(ui.errorPaths, ElementsAre("C:\\" + dir + "\\SRC\\A.NC")) << c.name;
        // The refusal comes without a question, since no answer could make the copy meaningful.
        EXPECT_THAT(ui.replaceQuestions, IsEmpty()) << c.name;
        EXPECT_EQ(report.failed, 1u) << c.name;
        EXPECT_EQ(report.copied, 0u) << c.name;
    }
}

TEST_F(CopyEngineTest, sourcesThatAreNoFiles_areReportedAndTheRestCopied)
{
    tree.write("SRC/A.NC", "a");
    tree.write("SRC/B.NC", "b");
    tree.write("SRC/C.NC", "c");
    // A folder with a file's name: it exists, so it must be turned down for its type.
    tree.mkdir("SRC/DIR.NC");
    tree.mkdir("OUT");
    sys.vanishOnOpen = host("SRC/B.NC"); // gone between the scan and its copy

    const CopyReport report = copy(
        {"C:\\SRC\\A.NC", "C:\\SRC\\NONE.NC", "C:\\SRC\\DIR.NC", "C:\\SRC\\B.NC", "C:\\SRC\\C.NC"},
        "C:\\OUT");

    // The three errors keep the order of the sources, whether the trouble is found by the scan or
    // at the open.
    EXPECT_THAT(ui.errorPaths, ElementsAre("C:\\SRC\\NONE.NC", "C:\\SRC\\DIR.NC", "C:\\SRC\\B.NC"));
    // For B the text must carry the system's own reason, because it was still there when the copy
    // was planned.
    EXPECT_THAT(ui.errorTexts[2], HasSubstr("(" + systemReasonText(ENOENT) + ")"));
    EXPECT_THAT(namesIn("OUT"), ElementsAre("A.NC", "C.NC"));
    EXPECT_EQ(report.copied, 2u);
    EXPECT_EQ(report.failed, 3u);
    EXPECT_FALSE(report.aborted);
}

TEST_F(CopyEngineTest, missingDestination_isCreatedOnlyWhenTheUserAgrees)
{
    tree.write("SRC/A.NC", "a");

    ui.createFolderAnswer = false;
    CopyReport report = copy({"C:\\SRC\\A.NC"}, "C:\\NEW\\DEEP");
    EXPECT_THAT(ui.folderQuestions, ElementsAre("C:\\NEW\\DEEP"));
    EXPECT_TRUE(report.aborted);
    // Not even the upper of the two missing levels may be made after a refusal.
    EXPECT_FALSE(fs::exists(host("NEW")));
    EXPECT_THAT(ui.progressCalls, IsEmpty());
    // A copy that ends before its first file must still report that it has finished.
    EXPECT_EQ(ui.finishedReports.size(), 1u);

    ui = RecordingCopyUi();
    ui.createFolderAnswer = true;
    report = copy({"C:\\SRC\\A.NC"}, "C:\\NEW\\DEEP");
    EXPECT_THAT(ui.folderQuestions, ElementsAre("C:\\NEW\\DEEP"));
    EXPECT_FALSE(report.aborted);
    EXPECT_EQ(report.copied, 1u);
    // Agreeing once creates both levels, NEW and DEEP.
    EXPECT_EQ(tree.read("NEW/DEEP/A.NC"), "a");
}

TEST_F(CopyEngineTest, destinationThatCannotBeUsed_endsTheCopyWithAnError)
{
    tree.write("SRC/A.NC", "a");
    tree.write("FILE.NC", "not a folder");

    // The first destination exists and is turned down without a question; the other two don't
    // exist, so the user agrees and the creation then fails.
    struct Case {
        const char* name;
        const char* destination;
        bool asked;
    } cases[] = {
        {"a file", "C:\\FILE.NC", false},
        {"below a file", "C:\\FILE.NC\\SUB", true},
        {"on a drive with no folder", "Q:\\OUT", true},
    };
    for (const Case& c : cases) {
        ui = RecordingCopyUi();
        // Agreed to in advance, so the abort comes from the failure and not from a refusal.
        ui.createFolderAnswer = true;
        const CopyReport report = copy({"C:\\SRC\\A.NC"}, c.destination);
        EXPECT_TRUE(report.aborted) << c.name;
        EXPECT_EQ(report.copied, 0u) << c.name;
        EXPECT_EQ(ui.folderQuestions.size(), c.asked ? 1u : 0u) << c.name;
        // The trouble lies with the destination, so the error names it and no source.
        EXPECT_THAT(ui.errorPaths, ElementsAre(c.destination)) << c.name;
    }
    EXPECT_EQ(tree.read("FILE.NC"), "not a folder");
}

// With the real system calls the data is copied inside the kernel; the blocks, the progress and
// Cancel must behave as on the path the other tests take through readFile and writeFile.
TEST(CopyEngineRealCalls, kernelCopy_copiesWholeFilesAndCancelLeavesNoPartialFile)
{
    test::TempTree tree;
    // Not the fixture's CopySystemCalls, whose overrides would stand between the copy and the
    // kernel.
    PosixSystemCalls sys;
    DriveMap drives;
    drives.set('C', tree.root().string());
    FileNamespace files(drives, sys);
    std::string big(3u << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 23);
    tree.write("SRC/A.NC", big);
    tree.write("SRC/B.NC", big);
    tree.mkdir("OUT");

    RecordingCopyUi ui;
    ui.onProgress = [](const ProgressCall& p) {
        // A.NC accounts for 3 MiB of the 4, so the Cancel comes when 1 MiB of B.NC is done and 2
        // MiB are still to come.
        return p.doneFiles < 1 || p.doneBytes < (4u << 20);
    };
    const CopyReport report = copyFiles(files, {"C:\\SRC\\A.NC", "C:\\SRC\\B.NC"}, "C:\\OUT", ui);

    EXPECT_TRUE(report.aborted);
    EXPECT_EQ(report.copied, 1u);
    EXPECT_EQ(tree.read("OUT/A.NC"), big);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.root() / "OUT"))
        names.insert(entry.path().filename().string());
    // The part of B.NC already copied must be gone, both under its own name and as a temporary.
    EXPECT_THAT(names, ElementsAre("A.NC"));
    // Progress came in blocks, not once per file.
    EXPECT_GE(ui.progressCalls.size(), 4u);
}

} // namespace
} // namespace vorpel
