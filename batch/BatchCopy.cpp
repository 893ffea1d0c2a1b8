#include "batch/BatchContext.h"
#include "batch/BatchRun.h"
#include "core/PathText.h"

#include "core/CopyCounts.h"
#include "core/Cp932Text.h"
#include "core/Messages.h"
#include "core/Scan.h"
#include "system/CopyEngine.h"
#include "system/FileNamespace.h"
#include "system/TransferRecording.h"

#include <algorithm>
#include <optional>
#include <set>

namespace vorpel {
namespace {

// The copy engine's questions, answered by the options instead of a user; what became of each
// file goes to its entry in the report.
class BatchCopyUi : public CopyUi {
public:
    BatchCopyUi(BatchContext& context, std::vector<std::size_t> entryOfSource)
        : context_(context), entryOfSource_(std::move(entryOfSource))
    {}

    bool confirmCreateFolder(const std::string& programFolder) override
    {
        (void)programFolder;
        return context_.options.makeFolder;
    }

    ReplaceAnswer confirmReplace(const std::string& targetProgramPath) override
    {
        if (context_.options.replace)
            return ReplaceAnswer::YesToAll;
        context_.report.kept.push_back(targetProgramPath);
        if (BatchEntry* entry = currentEntry()) {
            entry->state = "kept";
            entry->target = targetProgramPath;
        }
        context_.say(terminalText(targetProgramPath)
                     + ": すでに有るのでコピーしませんでした。(--replace で置き換えます)");
        return ReplaceAnswer::No;
    }

    void reportError(const std::string& sourceProgramPath, const std::string& why) override
    {
        if (sourceProgramPath == context_.report.target) {
            context_.stopWith(terminalText(sourceProgramPath) + ": " + why);
            return;
        }
        // A file whose target waited for its digest fails after the next file has begun: the
        // entry is the one of the path told.
        BatchEntry* entry = entryOf(sourceProgramPath);
        if (entry)
            entry->state = "failed";
        context_.report.failed.push_back(
            {sourceProgramPath, why, entry ? entry->hostPath : std::nullopt});
        context_.say(terminalText(sourceProgramPath) + ": " + why);
    }

    bool progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                  std::uint64_t totalBytes, const std::string& currentProgramPath) override
    {
        // Asked before each file and after each block: the file being copied is dropped (its
        // temporary removed) and nothing after it is started.
        if (context_.stopSignal() != 0)
            return false;
        if (doneFiles != current_) {
            settleCurrent(); // the engine moved on: the file before went through
            current_ = doneFiles;
        }
        context_.progress.show(doneFiles, totalFiles, doneBytes, totalBytes,
                               terminalText(currentProgramPath));
        return true;
    }

    // Each file goes into the history as soon as it is written; the transfer is begun with
    // the first (the destination folder exists by then, made by the copy when it was missing).
    void fileCopied(const CopiedFile& file) override
    {
        if (!context_.recordBegun()) {
            const std::string& destination = context_.report.target;
            const TransferOrigin origin = transferOrigin(context_.files, context_.invocation,
                                                         context_.report.list, context_.listBytes);
            context_.beginRecord(copyTransferRecord(
                origin, destination, context_.files.resolve(destination).value_or(""), {}));
        }
        context_.recordFile(recordedCopy(file));
    }

    void finished(const CopyReport& report) override
    {
        if (!report.aborted)
            settleCurrent();
    }

private:
    BatchEntry* entryOf(const std::string& sourceProgramPath)
    {
        BatchEntry* current = currentEntry();
        if (current && current->path == sourceProgramPath)
            return current;
        for (std::size_t i = std::min(current_ + 1, entryOfSource_.size()); i-- > 0;) {
            BatchEntry& entry = context_.report.entries[entryOfSource_[i]];
            if (entry.path == sourceProgramPath)
                return &entry;
        }
        return current;
    }

    BatchEntry* currentEntry()
    {
        if (current_ >= entryOfSource_.size())
            return nullptr;
        return &context_.report.entries[entryOfSource_[current_]];
    }

    void settleCurrent()
    {
        if (BatchEntry* entry = currentEntry(); entry && entry->state == "found")
            entry->state = "copied";
    }

    BatchContext& context_;
    std::vector<std::size_t> entryOfSource_;
    std::size_t current_ = static_cast<std::size_t>(-1);
};

struct Sources {
    std::vector<std::string> paths;
    std::vector<std::string> listed;  // each path as the list spells it
    std::vector<std::size_t> entries; // the report's entry of each path; empty when unknown
};

// The found files with each file once. A file the list names again (on another line, in other
// letter case, with a blank before its comment) is the same source: copying it a second time
// would only meet its own first copy as an existing target. The window asks about that target as
// the shell copy did; here the repeat is told and the file counts as copied.
Sources withoutRepeats(BatchContext& context, std::vector<std::string> found)
{
    const std::vector<std::size_t> entries = context.foundEntries(found.size());
    std::vector<std::string> listed = context.listedFound();
    if (listed.size() != found.size())
        listed = found;
    FileNamespace::CacheScope cache(context.files);
    std::set<std::string> seen;
    Sources once;
    once.paths.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        std::string& path = found[i];
        const std::optional<std::string> host = context.files.resolve(path);
        if (!seen.insert(host ? *host : path).second) {
            context.report.repeated.push_back(path);
            if (!entries.empty())
                context.report.entries[entries[i]].state = "repeated";
            context.say(terminalText(path)
                        + ": リストに2度目のファイルです。1度だけコピーします。");
            continue;
        }
        once.paths.push_back(std::move(path));
        once.listed.push_back(std::move(listed[i]));
        if (!entries.empty())
            once.entries.push_back(entries[i]);
    }
    return once;
}

// Where each copied or kept file went: the destination and the file's own name.
void recordTargets(BatchContext& context)
{
    const std::string& destination =
        context.report.targetPath.empty() ? context.report.target : context.report.targetPath;
    FileNamespace::CacheScope cache(context.files);
    for (BatchEntry& entry : context.report.entries) {
        if (entry.state != "copied" && entry.state != "kept")
            continue;
        if (entry.target.empty()) {
            const std::string source = lookedUpProgramPath(entry.path);
            const std::string name(fileNameOfProgramPath(source));
            const bool endsInSeparator = !destination.empty()
                && cp932::findLastOf(destination, "\\/") + 1 == destination.size();
            entry.target = destination + (endsInSeparator ? "" : "\\") + name;
        }
        entry.targetHost = context.files.resolve(entry.target);
    }
}

} // namespace

int runCopy(BatchContext& context, const std::vector<std::string>& shownLines)
{
    const std::string& destination = context.report.target;
    // Like the window, the destination is settled before the list is scanned.
    if (!context.files.isFolder(destination)) {
        if (context.files.resolve(destination)) {
            context.stopWith(terminalText(destination) + ": コピー先がフォルダではありません。");
            return kExitIncomplete;
        }
        if (!context.options.makeFolder) {
            context.stopWith("ディレクトリが有りません。" + terminalText(destination)
                             + " (--mkdir で作成します)");
            return kExitIncomplete;
        }
    }

    Sources found = withoutRepeats(context, splitFoundFiles(context.scan(shownLines)));
    if (found.paths.empty()) {
        context.stopWith(messages::kCannotCopy);
        return kExitIncomplete;
    }

    BatchCopyUi ui(context, std::move(found.entries));
    CopyOptions options;
    options.hash = true; // the history and the JSON report carry each file's digest
    options.verify = context.options.verify;
    options.listedPaths = &found.listed; // the history keeps the list's own spelling
    const CopyReport copied = copyFiles(context.files, found.paths, destination, ui, options);
    context.progress.clear();
    context.settleEntries("found", "notCopied");
    recordTargets(context);
    context.report.copied = copied.copied;
    context.report.bytes = copied.copiedBytes;
    for (const CopiedFile& file : copied.files)
        context.report.sent.push_back({file.programPath, file.targetHost, file.size, file.sha256});
    // Each file was recorded as it was written, also when the run is then stopped or some
    // files failed: what went to the pending file is tried once more.
    context.endRecord();
    if (const int signal = context.stopSignal())
        throw StopRequested{signal};
    if (!context.report.error.empty())
        return kExitIncomplete;

    const BatchReport& report = context.report;
    if (report.missing.empty() && report.failed.empty() && report.kept.empty()) {
        context.say(messages::kCopied);
        return kExitDone;
    }
    context.say(copyCountsText(
        {report.copied, report.missing.size(), report.failed.size(), report.kept.size()}));
    return kExitIncomplete;
}

} // namespace vorpel
