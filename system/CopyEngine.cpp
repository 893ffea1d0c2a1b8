#include "system/CopyEngine.h"

#include "core/Cp932Text.h"
#include "system/AtomicFileCopy.h"
#include "system/CopyTargets.h"
#include "system/Cp932Codec.h"
#include "system/FileErrorText.h"
#include "system/FileHasher.h"
#include "system/FileIdentity.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "system/SystemCalls.h"
#include "system/WrittenDigests.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <thread>

namespace vorpel {
namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20; // large blocks keep pace with cp

// The system's reason in the program's language, after the step that failed.
std::string causeText(int cause)
{
    return "(" + systemReasonText(cause) + ")";
}

std::string stepText(CopyStep step)
{
    switch (step) {
    case CopyStep::OpenSource:
        return "コピー元を開けません。";
    case CopyStep::ReadSource:
        return "コピー元を読み込めません。";
    case CopyStep::CreateTemporary:
    case CopyStep::WriteTarget:
    case CopyStep::FinishTarget:
        return "コピー先に書き込めません。";
    case CopyStep::VerifyTarget:
        return "コピー先を読み直した内容がコピー元と違います。";
    case CopyStep::SourceChanged:
        return "コピー中にコピー元が変更されました。";
    case CopyStep::RenameTarget:
        return "コピー先のファイルを置き換えられません。";
    }
    return {};
}

FileCopyOutcome failed(CopyStep step, int cause)
{
    FileCopyOutcome outcome;
    outcome.result = FileCopyOutcome::Result::Failed;
    outcome.step = step;
    outcome.cause = cause;
    return outcome;
}

std::string failureText(const FileCopyOutcome& outcome)
{
    // A read-back mismatch and a changed source have no system cause to add.
    if (outcome.cause == 0
        && (outcome.step == CopyStep::VerifyTarget || outcome.step == CopyStep::SourceChanged))
        return stepText(outcome.step);
    return stepText(outcome.step) + causeText(outcome.cause);
}

// Why an existing target is not replaced, as checkWritableTarget gives it.
std::string targetRefusalText(int cause)
{
    switch (cause) {
    case EISDIR:
        return "同じ名前のフォルダがコピー先に有ります。";
    case kNotARegularFile:
        return "同じ名前のファイル以外のもの(名前付きパイプやデバイス)がコピー先に有ります。";
    case EACCES:
    case EPERM:
        return "コピー先の同じ名前のファイルは読み取り専用です。";
    default:
        return stepText(CopyStep::CreateTemporary) + causeText(cause);
    }
}

std::string programChild(const std::string& folder, const std::string& name)
{
    // Walk characters: a folder ending in a double-byte character with trail byte 0x5C has no
    // separator at its end.
    const bool endsWithSeparator =
        !folder.empty() && cp932::findLastOf(folder, "\\/") == folder.size() - 1;
    return endsWithSeparator ? folder + name : folder + "\\" + name;
}

// A program path as the messages show it (they are UTF-8 text).
std::string shownProgramPath(const std::string& programPath)
{
    return cp932ToUtf8(programPath).value_or(programPath);
}

// Two listed files with the same name (in two folders, or in other letter case) land on one
// target: the second would silently replace what this copy has just written.
std::string sameTargetText(const std::string& firstProgramPath, const std::string& targetName)
{
    return shownProgramPath(firstProgramPath) + " と同じコピー先 " + targetName
        + " になるためコピーしません。";
}

struct Source {
    std::string programPath;
    std::optional<std::string> hostPath; // none when it does not name a regular file
    std::uint64_t size = 0;
};

std::vector<Source> resolveSources(const FileNamespace& files,
                                   const std::vector<std::string>& programPaths)
{
    FileNamespace::CacheScope cache(files);
    std::vector<Source> sources;
    sources.reserve(programPaths.size());
    for (const std::string& programPath : programPaths) {
        Source source{programPath, std::nullopt, 0};
        if (std::optional<std::string> host = files.resolve(programPath)) {
            EntryStatus status;
            if (files.system().statPath(*host, status) == 0 && status.kind == EntryKind::File) {
                source.hostPath = std::move(host);
                source.size = status.size;
            }
        }
        sources.push_back(std::move(source));
    }
    return sources;
}

// The destination's host folder, created on the user's word when missing. None when there is
// nothing to copy into (declined, or it could not be made); report says which.
std::optional<std::string> prepareDestination(const FileNamespace& files,
                                              const std::string& destination, CopyUi& ui,
                                              CopyReport& report)
{
    if (std::optional<std::string> host = files.resolve(destination)) {
        EntryStatus status;
        if (files.system().statPath(*host, status) == 0 && status.kind == EntryKind::Folder)
            return host;
        ui.reportError(destination, "コピー先がフォルダではありません。");
        report.aborted = true;
        return std::nullopt;
    }
    if (!ui.confirmCreateFolder(destination)) {
        report.aborted = true;
        return std::nullopt;
    }
    const std::optional<std::string> host = files.hostPathForCreate(destination);
    // The folder and every missing folder above it, as the shell's copy does.
    const int rc = host ? makeFolderAndParents(files.system(), *host, 0777) : ENOENT;
    if (rc != 0) {
        ui.reportError(destination, "コピー先のフォルダを作成できません。" + causeText(rc));
        report.aborted = true; // nothing at all can be copied
        return std::nullopt;
    }
    return host;
}

} // namespace

CopyReport copyFiles(const FileNamespace& files, const std::vector<std::string>& sourceProgramPaths,
                     const std::string& destinationProgramFolder, CopyUi& ui,
                     const CopyOptions& options)
{
    CopyReport report;
    SystemCalls& sys = files.system();
    const std::optional<std::string> destinationHost =
        prepareDestination(files, destinationProgramFolder, ui, report);
    if (!destinationHost) {
        ui.finished(report);
        return report;
    }
    removeStaleTemporaries(sys, *destinationHost);

    const std::vector<Source> sources = resolveSources(files, sourceProgramPaths);
    std::uint64_t totalBytes = 0;
    for (const Source& source : sources)
        totalBytes += source.size;

    CopyTargetNames destination(sys, *destinationHost);
    // The targets this copy has written, and the listed file each came from.
    std::map<std::string, std::string> written;
    // One lane per processor, two at most: a file is hashed while the next is copied.
    const unsigned lanes = std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
    // A copy read back from the device hashes the buffers it writes (the read-back compares
    // with that digest). Any other hashed copy lets the kernel copy each file and hashes the
    // finished temporary target: one copy of the bytes in memory instead of two, and the
    // hashing of two files at once while the next is copied.
    std::optional<WrittenDigests> digests;
    std::optional<FileHasher> targetHasher;
    if (options.verify)
        digests.emplace(lanes);
    else if (options.hash)
        targetHasher.emplace(sys, lanes, std::size_t{lanes} + 3);
    const std::size_t mostHashing = targetHasher ? lanes + 2 : lanes - 1;
    auto fail = [&](const Source& source, const std::string& why) {
        ui.reportError(source.programPath, why);
        ++report.failed;
    };
    // Files written whose digest is still being taken; each counts as copied, with its digest,
    // once the digest is done (a pending target is renamed into place then).
    struct Hashing {
        CopiedFile file;
        std::size_t index = 0;
        std::shared_future<std::string> digest;
        std::shared_future<FileDigest> stored;
        std::shared_ptr<PendingTarget> pending;
        bool ready() const
        {
            const auto now = std::chrono::seconds(0);
            return digest.valid() ? digest.wait_for(now) == std::future_status::ready
                                  : stored.wait_for(now) == std::future_status::ready;
        }
    };
    std::deque<Hashing> hashing;
    const auto countCopied = [&](CopiedFile file) {
        ++report.copied;
        report.copiedBytes += file.size;
        report.files.push_back(std::move(file));
        // Recorded as it is written: a run stopped after this keeps it in the history.
        ui.fileCopied(report.files.back());
    };
    // The file is in place with its digest, or fails: a temporary target that could not be read
    // or renamed is removed and never counts as copied.
    const auto finishHashed = [&](Hashing done) {
        if (done.digest.valid()) {
            done.file.sha256 = done.digest.get();
            countCopied(std::move(done.file));
            return;
        }
        const FileDigest& stored = done.stored.get();
        const Source& source = sources[done.index];
        if (stored.error != 0) {
            done.pending.reset();
            fail(source, failureText(failed(CopyStep::FinishTarget, stored.error)));
            return;
        }
        if (const int rc = done.pending->commit(); rc != 0) {
            fail(source, failureText(failed(CopyStep::RenameTarget, rc)));
            return;
        }
        done.file.sha256 = stored.sha256;
        countCopied(std::move(done.file));
    };
    // Counts the written files whose digests are done, in list order, waiting for the oldest
    // while more than most are being hashed.
    const auto settle = [&](std::size_t most) {
        while (!hashing.empty() && (hashing.size() > most || hashing.front().ready())) {
            Hashing done = std::move(hashing.front());
            hashing.pop_front();
            finishHashed(std::move(done));
        }
    };
    std::vector<char> buffer(kBlockSize);
    std::uint64_t doneBytes = 0;
    bool replaceAll = false;
    const bool spelled =
        options.listedPaths != nullptr && options.listedPaths->size() == sources.size();
    const auto listedSpelling = [&](std::size_t index) {
        return spelled ? (*options.listedPaths)[index] : sources[index].programPath;
    };

    for (std::size_t index = 0; index < sources.size() && !report.aborted; ++index) {
        const Source& source = sources[index];
        if (!ui.progress(index, sources.size(), doneBytes, totalBytes, source.programPath)) {
            report.aborted = true;
            break;
        }
        if (!source.hostPath) {
            fail(source, "ファイルが見つかりません。");
            continue;
        }

        const CopyTargetNames::Target target = destination.targetFor(*source.hostPath);
        const std::string& hostName = target.name;
        const std::optional<std::string>& existingName = target.existingName;
        const std::string& targetHost = target.hostPath;
        if (const auto first = written.find(targetHost); first != written.end()) {
            fail(source, sameTargetText(first->second, existingName.value_or(hostName)));
            continue;
        }
        if (existingName) {
            if (sameFile(sys, *source.hostPath, targetHost)) {
                fail(source, "コピー元とコピー先が同じファイルです。");
                continue;
            }
            // Refused before the user is asked to replace it: the writer would refuse it anyway.
            if (const int refused = checkWritableTarget(sys, targetHost)) {
                fail(source, targetRefusalText(refused));
                continue;
            }
            if (!replaceAll) {
                const std::string targetProgram = programChild(
                    destinationProgramFolder, utf8ToCp932(*existingName).value_or(*existingName));
                // The copy waits for the user here: what it has written is counted and
                // recorded first, not left waiting on the answer.
                settle(0);
                const ReplaceAnswer answer = ui.confirmReplace(targetProgram);
                if (answer == ReplaceAnswer::Cancel) {
                    report.aborted = true;
                    break;
                }
                if (answer == ReplaceAnswer::No) {
                    ++report.skipped;
                    continue;
                }
                replaceAll = answer == ReplaceAnswer::YesToAll;
            }
        }

        const std::uint64_t bytesBefore = doneBytes;
        FileCopyRequest request{*source.hostPath, targetHost, existingName.has_value()};
        request.digests = digests ? &*digests : nullptr;
        request.targetHasher = targetHasher ? &*targetHasher : nullptr;
        request.readBack = options.verify;
        const FileCopyOutcome outcome =
            copyFileAtomically(sys, request, buffer, [&](std::uint64_t fileBytes) {
                // The file before this one counts as copied (and is recorded) as soon as its
                // digest is done, not only when this one ends: a run killed while a large file
                // is copied keeps every file before it in the history.
                settle(hashing.size());
                return ui.progress(index, sources.size(), bytesBefore + fileBytes, totalBytes,
                                   source.programPath);
            });
        switch (outcome.result) {
        case FileCopyOutcome::Result::Copied: {
            if (!existingName)
                destination.added(hostName);
            written.emplace(targetHost, source.programPath);
            CopiedFile file{source.programPath,   *source.hostPath, targetHost,
                            outcome.bytes,        outcome.modified, {},
                            listedSpelling(index)};
            if (outcome.digest.valid() || outcome.targetDigest.valid())
                hashing.push_back({std::move(file), index, outcome.digest, outcome.targetDigest,
                                   outcome.pending});
            else
                countCopied(std::move(file));
            break;
        }
        case FileCopyOutcome::Result::Cancelled:
            report.aborted = true;
            break;
        case FileCopyOutcome::Result::Failed:
            fail(source, failureText(outcome));
            break;
        }
        settle(mostHashing);
        doneBytes = bytesBefore + source.size;
    }

    // The last files may still be being hashed.
    settle(0);
    ui.finished(report);
    return report;
}

} // namespace vorpel
