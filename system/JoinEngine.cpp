#include "system/JoinEngine.h"

#include "core/FileError.h"
#include "core/JoinRules.h"
#include "system/FileNamespace.h"
#include "system/FileWriter.h"
#include "system/JoinDigests.h"
#include "system/JoinFiles.h"
#include "system/JoinOutput.h"
#include "system/SystemCalls.h"

#include <cerrno>
#include <optional>

namespace vorpel {
namespace {

// Counts what reaches the output, for each file's share and the total.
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

// Every file of the list appended to output, the face told before and after each; with
// digests, each file's share and the whole output hashed on the way.
void appendAll(JoinSink& output, const FileNamespace& files,
               const std::vector<std::string>& joinList, JoinUi& ui, JoinDigest digest,
               const std::vector<std::string>* listed, JoinResult& result)
{
    std::optional<JoinDigests> digests;
    if (digest == JoinDigest::Sha256)
        digests.emplace(output, files);
    CountingSink counted(digests ? static_cast<JoinSink&>(*digests) : output);
    for (std::size_t i = 0; i < joinList.size(); ++i) {
        const std::string& path = joinList[i];
        if (!ui.beforeFile(i, path)) {
            result.outcome = JoinOutcome::Stopped;
            break;
        }
        const std::uint64_t before = counted.bytes;
        const auto append = [&] {
            appendJoinText(counted, files, path, [&] { return ui.readEmptyTextAnyway(path); });
        };
        if (digests)
            digests->appendFile(path, listed ? (*listed)[i] : std::string(),
                                [&](JoinSink&) { append(); });
        else
            append();
        ++result.joined;
        ui.fileJoined(i, path, counted.bytes - before);
    }
    result.bytes = counted.bytes;
    if (digests) {
        result.files = digests->files();
        if (result.outcome == JoinOutcome::Joined)
            result.sha256 = digests->outputSha256();
    }
}

// The output written from the first file on, into result (the output checked).
JoinResult writeJoin(FileNamespace& files, const std::vector<std::string>& joinList, JoinWrite how,
                     JoinUi& ui, JoinDigest digest, const std::vector<std::string>* listed,
                     bool replacing, JoinResult result)
{
    SystemCalls& sys = files.system();
    const std::string& out = result.output;
    const std::string& outHost = result.outputHost;
    if (how == JoinWrite::InPlace) {
        JoinOutput output(sys, outHost, out);
        appendAll(output, files, joinList, ui, digest, listed, result);
        output.close();
        return result;
    }

    FileReplacement replacement(sys);
    if (const int error = replacement.begin(outHost))
        throw FileError::cannotWrite(out, error);
    {
        JoinOutput output(replacement.file(), out);
        appendAll(output, files, joinList, ui, digest, listed, result);
        output.close();
    }
    if (result.outcome == JoinOutcome::Joined && !ui.keepOutput())
        result.outcome = JoinOutcome::Stopped;
    if (result.outcome == JoinOutcome::Stopped)
        return result; // the replacement's temporary goes with it, an older output stays whole
    // An older output is replaced only once the new data is on the disk, so that even a crash
    // leaves one of the two whole; a new one is left to the system to store, as cat's would be.
    if (const int error = replacement.commit(replacing ? Durability::Ordered : Durability::Cached))
        throw FileError::cannotWrite(out, error);
    return result;
}

} // namespace

JoinResult joinFiles(FileNamespace& files, const std::vector<std::string>& joinList,
                     std::string_view outputName, JoinWrite how, JoinUi& ui, JoinDigest digest,
                     const std::vector<std::string>* listedPaths)
{
    if (listedPaths != nullptr && listedPaths->size() != joinList.size())
        listedPaths = nullptr;
    JoinResult result;
    result.output = completeJoinName(outputName);
    const std::string& out = result.output;
    FileNamespace::CacheScope cache(files);

    if (joinOutputIsInput(files, out, joinList)) {
        result.outcome = JoinOutcome::NameClash;
        return result;
    }
    ui.outputNameAccepted(out);

    const std::optional<std::string> outHost = files.hostPathForCreate(out);
    if (!outHost)
        throw FileError::cannotWrite(out, ENOENT);
    result.outputHost = *outHost;
    SystemCalls& sys = files.system();
    EntryStatus existing;
    const bool replacing = sys.statPath(*outHost, existing) == 0;
    if (replacing) {
        // Only a regular file is ever replaced: a folder, a pipe or a device is no output, and
        // a pipe opened for writing would hold the join until a reader came.
        if (existing.kind != EntryKind::File)
            throw FileError::cannotWrite(out, existing.kind == EntryKind::Folder ? EISDIR : EINVAL);
        if (!ui.replaceExisting(out)) {
            result.outcome = JoinOutcome::ReplaceDeclined;
            return result;
        }
    }

    // An input saved while it was read makes the join start over, once, with the file as
    // saved; saved again, the join fails (FileError::changedWhileRead): a Replacement output is
    // then not written, and an older one stays whole.
    const JoinResult checked = result;
    try {
        return writeJoin(files, joinList, how, ui, digest, listedPaths, replacing,
                         std::move(result));
    } catch (const FileError& error) {
        if (error.kind() != FileError::Kind::ChangedWhileRead)
            throw;
    }
    ui.startingOver();
    return writeJoin(files, joinList, how, ui, digest, listedPaths, replacing, checked);
}

} // namespace vorpel
