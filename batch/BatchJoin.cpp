#include "batch/BatchContext.h"
#include "batch/BatchRun.h"

#include "core/Messages.h"
#include "core/Scan.h"
#include "system/JoinEngine.h"
#include "system/TransferRecording.h"

namespace vorpel {
namespace {

// The terminal's face of the join: no questions (the options answer them), a progress line,
// a line for each file whose text came out empty, and each listed line's state in the report.
class BatchJoinUi : public JoinUi {
public:
    BatchJoinUi(BatchContext& context, std::size_t count)
        : context_(context), count_(count), entries_(context.foundEntries(count))
    {}

    bool replaceExisting(const std::string&) override { return context_.options.replace; }
    bool beforeFile(std::size_t index, const std::string& programPath) override
    {
        if (context_.stopSignal() != 0)
            return false;
        entry_ = index < entries_.size() ? &context_.report.entries[entries_[index]] : nullptr;
        if (entry_)
            entry_->state = "joined";
        context_.progress.show(index, count_, 0, 0, terminalText(programPath));
        return true;
    }
    bool keepOutput() override { return context_.stopSignal() == 0; }
    bool readEmptyTextAnyway(const std::string& programPath) override
    {
        if (entry_)
            entry_->state = "emptyText";
        context_.report.emptyText.push_back(programPath);
        const bool read = context_.options.emptyText == EmptyTextAnswer::Read;
        context_.say(terminalText(programPath) + ": " + messages::kFormatDiffers
                     + (read ? "1行ずつ読み込みました。" : "結合しませんでした。"));
        return read;
    }

private:
    BatchContext& context_;
    std::size_t count_;
    std::vector<std::size_t> entries_;
    BatchEntry* entry_ = nullptr;
};

} // namespace

int runJoin(BatchContext& context, const std::vector<std::string>& shownLines)
{
    const std::vector<std::string> found = splitFoundFiles(context.scan(shownLines));
    if (found.empty()) {
        context.stopWith(messages::kCannotJoin);
        return kExitIncomplete;
    }

    BatchJoinUi ui(context, found.size());
    // The history keeps each file as the list spells it.
    const std::vector<std::string> listed = context.listedFound();
    const JoinResult result = joinFiles(context.files, found, context.report.target,
                                        JoinWrite::Replacement, ui, JoinDigest::Sha256, &listed);
    // The file written: OUT with ".NC" added where it had no extension, as the window writes.
    context.report.target = result.output;
    context.report.joined = result.joined;
    context.report.bytes = result.bytes;
    context.progress.clear();
    switch (result.outcome) {
    case JoinOutcome::NameClash:
        context.stopWith(terminalText(result.output) + ": " + messages::kJoinNameIsAnInput);
        return kExitIncomplete;
    case JoinOutcome::ReplaceDeclined:
        context.stopWith(messages::kAlreadyBefore + terminalText(result.output)
                         + messages::kAlreadyAfter + "(--replace で上書きします)");
        return kExitIncomplete;
    case JoinOutcome::Stopped:
        context.stopPointReached(); // nothing was written: an older OUT stays whole
        break;
    case JoinOutcome::Joined:
        break;
    }

    context.report.sha256 = result.sha256;
    for (const JoinedFile& file : result.files)
        context.report.sent.push_back({file.programPath, {}, file.size, file.sha256});
    const TransferOrigin origin =
        transferOrigin(context.files, context.invocation, context.report.list, context.listBytes);
    context.record(
        joinTransferRecord(origin, result.output, result.outputHost, result.sha256, result.files));
    context.say(messages::kJoined);
    const BatchReport& report = context.report;
    return report.missing.empty() && report.failed.empty() ? kExitDone : kExitIncomplete;
}

} // namespace vorpel
