#include "batch/BatchContext.h"
#include "batch/BatchRun.h"

#include "core/FileError.h"
#include "core/Scan.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "system/JoinDigests.h"
#include "system/JoinFiles.h"
#include "system/JoinOutput.h"
#include "system/SystemCalls.h"
#include "system/TransferRecording.h"

#include <optional>

namespace vorpel {
namespace {

// Counts what reaches the output, for the report.
class CountingSink : public JoinSink {
public:
    explicit CountingSink(JoinSink& inner) : inner_(inner) {}
    void append(std::string text) override
    {
        bytes += text.size();
        inner_.append(std::move(text));
    }
    void appendUnchanged(UnchangedPiece piece) override
    {
        bytes += piece.size;
        inner_.appendUnchanged(std::move(piece));
    }
    bool copiesFromInput() const override { return inner_.copiesFromInput(); }
    std::string recycledBuffer() override { return inner_.recycledBuffer(); }
    std::string recycledPiece(std::size_t size) override { return inner_.recycledPiece(size); }
    void recycle(std::string storage) override { inner_.recycle(std::move(storage)); }
    std::uint64_t bytes = 0;

private:
    JoinSink& inner_;
};

} // namespace

int runJoin(BatchContext& context, const std::vector<std::string>& shownLines)
{
    FileNamespace& files = context.files;
    SystemCalls& sys = files.system();
    const std::string& out = context.report.target;

    const std::vector<std::string> found = splitFoundFiles(context.scan(shownLines));
    if (found.empty()) {
        context.stopWith("ファイルを結合出来ません。");
        return kExitIncomplete;
    }
    if (joinOutputIsInput(files, out, found)) {
        context.stopWith(terminalText(out) + ": この結合ﾌｧｲﾙ名は選択したﾌｧｲﾙに存在します。");
        return kExitIncomplete;
    }

    const std::optional<std::string> outHost = files.hostPathForCreate(out);
    if (!outHost)
        throw FileError::cannotWrite(out, ENOENT);
    EntryStatus existing;
    const bool replacing = sys.statPath(*outHost, existing) == 0;
    if (replacing) {
        // Only a regular file is ever replaced: a folder, a pipe or a device is no output.
        if (existing.kind != EntryKind::File)
            throw FileError::cannotWrite(out, existing.kind == EntryKind::Folder ? EISDIR : EINVAL);
        if (!context.options.replace) {
            context.stopWith("すでに" + terminalText(out)
                             + "が有ります。(--replace で上書きします)");
            return kExitIncomplete;
        }
    }

    // The join is written beside OUT under a name of its own and renamed over OUT only when it
    // is complete: a failed or interrupted join leaves no partial OUT and an older OUT whole.
    FileReplacement replacement(sys);
    if (const int error = replacement.begin(*outHost))
        throw FileError::cannotWrite(out, error);
    std::vector<JoinedFile> joinedFiles;
    {
        JoinOutput output(replacement.file(), out);
        // The digests of what each file adds and of the whole output, for the history and the
        // report.
        JoinDigests digests(output, files);
        CountingSink counted(digests);
        JoinSteps steps;
        const std::vector<std::size_t> entries = context.foundEntries(found.size());
        BatchEntry* entry = nullptr;
        steps.beforeFile = [&](std::size_t index) {
            if (context.stopSignal() != 0)
                return false;
            entry = index < entries.size() ? &context.report.entries[entries[index]] : nullptr;
            context.progress.show(index, found.size(), 0, 0, terminalText(found[index]));
            return true;
        };
        steps.appendFile = [&](const std::string& path, JoinSink& sink) {
            if (entry)
                entry->state = "joined";
            digests.appendFile(path, [&](JoinSink&) {
                appendJoinText(sink, files, path, [&] {
                    if (entry)
                        entry->state = "emptyText";
                    context.report.emptyText.push_back(path);
                    const bool read = context.options.emptyText == EmptyTextAnswer::Read;
                    context.say(terminalText(path) + ": ファイル形式が違います。"
                                + (read ? "1行ずつ読み込みました。" : "結合しませんでした。"));
                    return read;
                });
            });
        };
        context.report.joined = appendJoinedFiles(counted, found, steps);
        output.close();
        context.report.bytes = counted.bytes;
        context.report.sha256 = digests.outputSha256();
        joinedFiles = digests.files();
    }
    context.progress.clear();
    context.stopPointReached(); // the replacement's temporary goes with it

    // An older OUT is replaced only once the new data is on the disk, so that even a crash
    // leaves one of the two whole; a new OUT is left to the system to store, as cat's would be.
    if (const int error = replacement.commit(replacing ? Durability::Ordered : Durability::Cached))
        throw FileError::cannotWrite(out, error);
    for (const JoinedFile& file : joinedFiles)
        context.report.sent.push_back({file.programPath, {}, file.size, file.sha256});
    const TransferOrigin origin =
        transferOrigin(files, context.invocation, context.report.list, context.listBytes);
    context.record(joinTransferRecord(origin, out, *outHost, context.report.sha256, joinedFiles));
    context.say("ファイル結合完了しました。");
    const BatchReport& report = context.report;
    return report.missing.empty() && report.failed.empty() ? kExitDone : kExitIncomplete;
}

} // namespace vorpel
