#include "batch/BatchContext.h"
#include "batch/BatchHistory.h"
#include "batch/BatchRun.h"

#include "core/Scan.h"
#include "system/CopyTargets.h"
#include "system/FileHasher.h"
#include "system/FileIdentity.h"
#include "system/FileNamespace.h"
#include "system/SystemCalls.h"
#include "system/TransferHistory.h"
#include "system/VolumeIdentity.h"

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

} // namespace

// The state of one file from its three digests and where the last transfer to the target read
// its file: the rule the verify report is built on. When that transfer came from another source
// file than the listed one, the listed source's digest says nothing of what happened since:
// the target is either what that transfer sent, or changed at the destination since.
VerifyState verifyStateOf(const std::string& source, const std::string& target,
                          const std::optional<std::string>& sent, bool sentFromOtherSource)
{
    if (source == target)
        return VerifyState::Same;
    if (!sent)
        return VerifyState::NeverSent;
    if (sentFromOtherSource)
        return *sent == target ? VerifyState::SentFromOtherSource
                               : VerifyState::ChangedAtDestination;
    if (*sent == source)
        return VerifyState::ChangedAtDestination;
    if (*sent == target)
        return VerifyState::ChangedAtSource;
    return VerifyState::ChangedOnBothSides;
}

namespace {

// Whether the last transfer to a target read another file than the listed source: another
// path, and not the same file reached by a link or another spelling.
bool fromOtherSource(SystemCalls& sys, const std::string& sentSource, const std::string& source)
{
    return !sentSource.empty() && sentSource != source && !sameFile(sys, sentSource, source);
}

struct Pending {
    VerifiedFile file;
    std::string sourceHost;
    std::optional<PathIdentity> targetIdentity;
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
        // Each target is looked up in the history by what it is, so that the folder reached
        // by another path than the copy's (a link, a bind mount, a stick mounted elsewhere)
        // finds its transfers.
        const VolumeMap volumes(SystemVolumeSource(), sys);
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
            entry.sourceHost = *sourceHost;
            entry.targetIdentity = volumes.identityOf(target.hostPath);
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
                    if (const std::optional<RecordedFile> last =
                            history->lastSentTo(file.target, entry.targetIdentity)) {
                        sent = last->sha256;
                        file.sentSource = last->sourceHost;
                    }
                } catch (const HistoryError& error) {
                    context.stopWith("転送履歴を読めません。" + context.history->path + ": "
                                     + error.what());
                    return kExitIncomplete;
                }
            }
            file.sentSha256 = sent.value_or("");
            file.state = verifyStateOf(file.sourceSha256, file.targetSha256, sent,
                                       fromOtherSource(sys, file.sentSource, entry.sourceHost));
        }
        if (file.state != VerifyState::Same) {
            ++different;
            std::string detail = file.reason;
            if (file.state == VerifyState::SentFromOtherSource)
                detail = "送ったファイル: " + escapeControls(file.sentSource);
            context.say(terminalText(file.path) + ": " + verifyStateText(file.state)
                        + (detail.empty() ? "" : "(" + detail + ")"));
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
