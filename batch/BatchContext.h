#pragma once
// What the three commands share while they run: the options, the file namespace, the report,
// the progress bar and the way lines reach the user.
#include "batch/BatchOptions.h"
#include "batch/BatchReport.h"
#include "batch/TerminalProgress.h"
#include "batch/TerminalText.h"
#include "system/TransferHistory.h"
#include "system/TransferRecorder.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vorpel {

class FileError;
class FileNamespace;

// Thrown between files when a signal asked the run to stop.
struct StopRequested {
    int signal = 0;
};

class BatchContext {
public:
    BatchContext(const BatchOptions& options, FileNamespace& files, std::ostream& out,
                 std::ostream& err, bool progressBar, std::function<int()> stopSignal,
                 std::function<int()> terminalColumns = {});

    const BatchOptions& options;
    FileNamespace& files;
    BatchReport report;
    TerminalProgress progress;
    // Where copies and joins are recorded; none: not recorded.
    std::optional<HistoryPlace> history;
    // Standard output's width when it is a terminal, else 0; none: not a terminal.
    std::function<int()> outputColumns;
    std::string invocation;               // the command line, as the history keeps it
    std::optional<std::string> listBytes; // the link file as read, for its digest

    // The run's record in the history, written as the run goes (system/TransferRecorder):
    // begun with the transfer's facts, each file added as it is written, ended once. A record
    // that goes to the pending file or is lost changes nothing of the command: it is said on
    // standard error when it happens and in the report. Nothing without a history.
    void beginRecord(const TransferRecord& transfer);
    bool recordBegun() const { return recorder_ != nullptr; }
    void recordFile(const RecordedFile& file);
    void endRecord();
    // The three at once, for a transfer known whole (a join, whose output is complete).
    void record(const TransferRecord& transfer);

    // A report line for the user on standard output (none with --json or --quiet).
    void say(const std::string& utf8Line);
    // The same, wrapped to standard output's width when it is a terminal, each line after the
    // first indented by indent columns.
    void sayWrapped(const std::string& utf8Line, std::size_t indent);
    // What ends the command: on standard error, and in the report.
    void stopWith(const std::string& utf8Message);
    // One item's failure that does not end the command (a program the control did not take):
    // on standard error, with --json too, so that a user watching a scripted run sees it; the
    // report carries it with the item.
    void sayFailure(const std::string& utf8Line);
    // The signal that asks to stop, 0 when none; marks the report interrupted.
    int stopSignal();
    // Throws StopRequested when a signal asked to stop.
    void stopPointReached();

    // The presence scan of the window without its pauses: every line resolved (scan variant),
    // each missing file reported on its own line. Returns FoundFiles (each found path followed
    // by ";"), which the copy and the join split as the windows do.
    std::string scan(const std::vector<std::string>& shownLines);
    // The found files of the last scan as the list spells them, one for each path of FoundFiles
    // split, in order: what the history records and verify shows, never what is looked up.
    std::vector<std::string> listedFound() const;
    // The report's entries of the found files, one for each path of FoundFiles split, in order;
    // empty when they do not pair up.
    std::vector<std::size_t> foundEntries(std::size_t foundCount) const;
    // Every entry still in state from moves to state to (files a command did not reach).
    void settleEntries(const char* from, const char* to);

private:
    // A line on standard error after what standard output holds so far.
    void sayOnStandardError(const std::string& utf8Line);

    std::ostream& out_;
    std::ostream& err_;
    std::function<int()> stopSignal_;
    std::unique_ptr<TransferRecorder> recorder_;
    std::string listedFiles_; // the last scan's found files as listed, each followed by ";"
};

// "ファイル %s は開けません" with the path, and the system's reason.
std::string fileErrorText(const FileError& error);
// The system's reason for an errno value, in the user's language where the system has it.
std::string systemReason(int cause);
// The line the scan window shows for a missing file.
std::string missingFileText(const std::string& programPath);

// The commands; each returns its exit code.
int runCheck(BatchContext& context, const std::vector<std::string>& shownLines);
int runCopy(BatchContext& context, const std::vector<std::string>& shownLines);
int runJoin(BatchContext& context, const std::vector<std::string>& shownLines);
int runVerify(BatchContext& context, const std::vector<std::string>& shownLines);

} // namespace vorpel
