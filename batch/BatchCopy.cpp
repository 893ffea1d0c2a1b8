#include "batch/BatchContext.h"
#include "batch/BatchRun.h"

#include "core/Scan.h"
#include "system/CopyEngine.h"
#include "system/FileNamespace.h"
#include "system/TransferRecording.h"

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
    CopyOptions options;
    options.hash = true; // the history and the JSON report carry each file's digest
    options.verify = context.options.verify;
    const CopyReport copied = copyFiles(context.files, found, destination, ui, options);
    context.progress.clear();
    context.report.copied = copied.copied;
    context.report.bytes = copied.copiedBytes;
    for (const CopiedFile& file : copied.files)
        context.report.sent.push_back({file.programPath, file.targetHost, file.size, file.sha256});
    // What was written is recorded, also when the run is then stopped or some files failed.
    if (!copied.files.empty()) {
        const TransferOrigin origin = transferOrigin(context.files, context.invocation,
                                                     context.report.list, context.listBytes);
        context.record(copyTransferRecord(origin, destination,
                                          context.files.resolve(destination).value_or(""), copied));
    }
    if (const int signal = context.stopSignal())
        throw StopRequested{signal};
    if (!context.report.error.empty())
        return kExitIncomplete;

    const BatchReport& report = context.report;
    if (report.missing.empty() && report.failed.empty() && report.kept.empty()) {
        context.say("ファイルをコピーしました。");
        return kExitDone;
    }
    context.say("コピーしたファイル " + std::to_string(report.copied) + "、無いファイル "
                + std::to_string(report.missing.size()) + "、コピー出来なかったファイル "
                + std::to_string(report.failed.size()) + "、残したファイル "
                + std::to_string(report.kept.size()));
    return kExitIncomplete;
}

} // namespace vorpel
