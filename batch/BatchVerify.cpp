#include "batch/BatchContext.h"
#include "batch/BatchHistory.h"
#include "batch/BatchRun.h"

#include "core/Scan.h"
#include "system/CopyTargets.h"
#include "system/FileHasher.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"
#include "system/TransferHistory.h"

#include <future>
#include <optional>

namespace vorpel {
namespace {

// Each file handed to the hasher: its own descriptor, closed by the hasher.
std::shared_future<FileDigest> digestOf(SystemCalls& sys, FileHasher& hasher,
                                        const std::string& hostPath)
{
    int fd = -1;
    if (const int rc = sys.openFile(hostPath, OpenRead | OpenNonBlocking, 0, fd); rc != 0) {
        std::promise<FileDigest> failed;
        failed.set_value(FileDigest{rc, {}});
        return failed.get_future().share();
    }
    return hasher.submit(fd);
}

// The state of one file from its three digests: the rule the verify report is built on.
VerifyState compare(const std::string& source, const std::string& target,
                    const std::optional<std::string>& sent)
{
    if (source == target)
        return VerifyState::Same;
    if (!sent)
        return VerifyState::NeverSent;
    if (*sent == source)
        return VerifyState::ChangedAtDestination;
    if (*sent == target)
        return VerifyState::ChangedAtSource;
    return VerifyState::ChangedOnBothSides;
}

struct Pending {
    VerifiedFile file;
    std::shared_future<FileDigest> source;
    std::shared_future<FileDigest> target;
};

} // namespace

int runVerify(BatchContext& context, const std::vector<std::string>& shownLines)
{
    // Without the history every difference would read as never sent: verify cannot tell its
    // states apart, and says so rather than answer wrongly.
    if (context.history && context.history->path.empty()) {
        context.stopWith(kNoHistoryPlaceText);
        return kExitIncomplete;
    }
    FileNamespace& files = context.files;
    SystemCalls& sys = files.system();
    const std::string& destination = context.report.target;
    const std::optional<std::string> destinationHost = files.resolve(destination);
    if (!destinationHost || !files.isFolder(destination)) {
        context.stopWith(terminalText(destination) + ": コピー先のフォルダが有りません。");
        return kExitIncomplete;
    }

    std::unique_ptr<TransferHistory> history;
    if (context.history) {
        try {
            history = TransferHistory::openForReading(*context.history);
        } catch (const HistoryError& error) {
            // Without the history every difference reads as never sent: the user must know.
            context.stopWith("転送履歴を読めません。" + context.history->path + ": "
                             + error.what());
            return kExitIncomplete;
        }
    }

    const std::vector<std::string> found = splitFoundFiles(context.scan(shownLines));
    std::vector<Pending> pending;
    pending.reserve(found.size());
    {
        // Both sides of every file are hashed at once, two files at a time.
        FileHasher hasher(sys, defaultHashWorkers());
        FileNamespace::CacheScope cache(files);
        const CopyTargetNames targets(sys, *destinationHost);
        for (const std::string& programPath : found) {
            context.stopPointReached();
            Pending entry;
            entry.file.path = programPath;
            const std::optional<std::string> sourceHost = files.resolve(programPath);
            if (!sourceHost) {
                entry.file.state = VerifyState::Unreadable;
                entry.file.reason = "ファイルが見つかりません。";
                pending.push_back(std::move(entry));
                continue;
            }
            // The file the copy would have written: by the copy's own rule.
            const CopyTargetNames::Target target = targets.targetFor(*sourceHost);
            EntryStatus status;
            if (!target.existingName || sys.statPath(target.hostPath, status) != 0
                || status.kind != EntryKind::File) {
                entry.file.state = VerifyState::Missing;
                pending.push_back(std::move(entry));
                continue;
            }
            entry.file.target = target.hostPath;
            entry.source = digestOf(sys, hasher, *sourceHost);
            entry.target = digestOf(sys, hasher, target.hostPath);
            pending.push_back(std::move(entry));
        }
        for (Pending& entry : pending) {
            if (!entry.source.valid())
                continue;
            const FileDigest& source = entry.source.get();
            const FileDigest& target = entry.target.get();
            if (source.error != 0 || target.error != 0) {
                entry.file.state = VerifyState::Unreadable;
                entry.file.reason = systemReason(source.error != 0 ? source.error : target.error);
                continue;
            }
            entry.file.sourceSha256 = source.sha256;
            entry.file.targetSha256 = target.sha256;
        }
    }

    std::size_t different = 0;
    for (Pending& entry : pending) {
        VerifiedFile& file = entry.file;
        if (entry.source.valid() && file.reason.empty()) {
            std::optional<std::string> sent;
            if (history) {
                try {
                    if (const std::optional<RecordedFile> last = history->lastSentTo(file.target))
                        sent = last->sha256;
                } catch (const HistoryError& error) {
                    context.stopWith("転送履歴を読めません。" + context.history->path + ": "
                                     + error.what());
                    return kExitIncomplete;
                }
            }
            file.sentSha256 = sent.value_or("");
            file.state = compare(file.sourceSha256, file.targetSha256, sent);
        }
        if (file.state != VerifyState::Same) {
            ++different;
            context.say(terminalText(file.path) + ": " + verifyStateText(file.state)
                        + (file.reason.empty() ? "" : "(" + file.reason + ")"));
        }
        context.report.verified.push_back(std::move(file));
    }
    if (different == 0 && context.report.missing.empty()) {
        context.say("全てのファイルがコピー先と同じです。");
        return kExitDone;
    }
    context.say("同じファイル " + std::to_string(context.report.verified.size() - different)
                + "、違うファイル " + std::to_string(different) + "、無いファイル "
                + std::to_string(context.report.missing.size()));
    return kExitIncomplete;
}

} // namespace vorpel
