#include "batch/BatchContext.h"
#include "batch/BatchRun.h"

#include "core/CopyCounts.h"
#include "core/Scan.h"
#include "system/CopyEngine.h"
#include "system/FileNamespace.h"

namespace vorpel {
namespace {

// The copy engine's questions, answered by the options instead of a user.
class BatchCopyUi : public CopyUi {
public:
    explicit BatchCopyUi(BatchContext& context) : context_(context) {}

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
        context_.report.failed.push_back({sourceProgramPath, why});
        context_.say(terminalText(sourceProgramPath) + ": " + why);
    }

    bool progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                  std::uint64_t totalBytes, const std::string& currentProgramPath) override
    {
        // Asked before each file and after each block: the file being copied is dropped (its
        // temporary removed) and nothing after it is started.
        if (context_.stopSignal() != 0)
            return false;
        context_.progress.show(doneFiles, totalFiles, doneBytes, totalBytes,
                               terminalText(currentProgramPath));
        return true;
    }

private:
    BatchContext& context_;
};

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

    const std::vector<std::string> found = splitFoundFiles(context.scan(shownLines));
    if (found.empty()) {
        context.stopWith("ファイルをコピー出来ません。");
        return kExitIncomplete;
    }

    BatchCopyUi ui(context);
    const CopyReport copied = copyFiles(context.files, found, destination, ui);
    context.progress.clear();
    context.report.copied = copied.copied;
    context.report.bytes = copied.copiedBytes;
    if (const int signal = context.stopSignal())
        throw StopRequested{signal};
    if (!context.report.error.empty())
        return kExitIncomplete;

    const BatchReport& report = context.report;
    if (report.missing.empty() && report.failed.empty() && report.kept.empty()) {
        context.say("ファイルをコピーしました。");
        return kExitDone;
    }
    context.say(copyCountsText(
        {report.copied, report.missing.size(), report.failed.size(), report.kept.size()}));
    return kExitIncomplete;
}

} // namespace vorpel
