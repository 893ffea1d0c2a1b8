#include "batch/BatchContext.h"

#include "core/FileError.h"
#include "core/Messages.h"
#include "core/Scan.h"
#include "system/FileErrorText.h"
#include "system/FileNamespace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

namespace vorpel {

BatchContext::BatchContext(const BatchOptions& batchOptions, FileNamespace& namespaceOfFiles,
                           std::ostream& out, std::ostream& err, bool progressBar,
                           std::function<int()> stopSignal, std::function<int()> terminalColumns)
    : options(batchOptions), files(namespaceOfFiles),
      progress(err, progressBar, std::move(terminalColumns)), out_(out), err_(err),
      stopSignal_(std::move(stopSignal))
{}

void BatchContext::say(const std::string& utf8Line)
{
    if (options.json || options.quiet)
        return;
    progress.clear();
    // Messages carry the system's texts with paths in them: nothing in a line drives the terminal.
    out_ << escapeControls(utf8Line) << '\n';
}

void BatchContext::sayWrapped(const std::string& utf8Line, std::size_t indent)
{
    if (options.json || options.quiet)
        return;
    progress.clear();
    const int columns = outputColumns ? outputColumns() : 0;
    for (const std::string& line :
         wrappedInColumns(escapeControls(utf8Line), columns > 0 ? std::size_t(columns) : 0, indent))
        out_ << line << '\n';
}

void BatchContext::stopWith(const std::string& utf8Message)
{
    report.error = utf8Message;
    sayOnStandardError(utf8Message);
}

void BatchContext::sayFailure(const std::string& utf8Line)
{
    sayOnStandardError(utf8Line);
}

void BatchContext::sayOnStandardError(const std::string& utf8Line)
{
    progress.clear();
    // Standard output is buffered: the report's lines so far go out first, so that on a
    // terminal, where both streams meet, the error stands after the lines it concludes.
    out_.flush();
    err_ << "vorpel-batch: " << escapeControls(utf8Line) << std::endl;
}

int BatchContext::stopSignal()
{
    const int signal = stopSignal_ ? stopSignal_() : 0;
    if (signal != 0)
        report.interrupted = true;
    return signal;
}

void BatchContext::beginRecord(const TransferRecord& transfer)
{
    if (!history)
        return;
    recorder_ = std::make_unique<TransferRecorder>(
        *history, [this](const std::string& message) { sayOnStandardError(message); });
    recorder_->begin(transfer);
}

void BatchContext::recordFile(const RecordedFile& file)
{
    if (recorder_)
        recorder_->fileWritten(file);
}

void BatchContext::endRecord()
{
    if (!recorder_ || !recorder_->anyFile())
        return;
    const bool wasPending = recorder_->fate() == RecordFate::Pending;
    recorder_->end();
    if (recorder_->fate() == RecordFate::Recorded) {
        report.recorded = true;
        if (wasPending) {
            progress.clear();
            err_ << "vorpel-batch: 保留していた記録を転送履歴に加えました。" << std::endl;
        }
        return;
    }
    report.historyError = recorder_->message();
}

void BatchContext::record(const TransferRecord& transfer)
{
    beginRecord(transfer);
    if (recorder_)
        recorder_->filesWritten(transfer.files);
    endRecord();
}

void BatchContext::stopPointReached()
{
    if (const int signal = stopSignal())
        throw StopRequested{signal};
}

std::string BatchContext::scan(const std::vector<std::string>& shownLines)
{
    FileNamespace::CacheScope cache(files);
    ScanServices services;
    std::size_t line = 0;
    // A line names one file at most: the entries are made in place, never moved as they grow.
    report.entries.reserve(report.entries.size() + shownLines.size());
    // Each line that names a file gets its entry; the test fills in what became of it. host:
    // where the file was found, when the caller has it already.
    const auto addEntry = [&](const std::string& path, const char* state,
                              std::optional<std::string> host) -> BatchEntry& {
        if (!host)
            host = files.resolve(path);
        if (!host)
            host = files.hostPathForCreate(path); // where it was looked for
        report.entries.push_back({line, path, std::move(host), state, {}, {}});
        return report.entries.back();
    };
    // A folder that may be listed but not searched shows its files, yet none can be opened: the
    // first file of each folder is asked for once (a stat), and a refusal is reported with the
    // system's reason for every file of that folder instead of counting it found. A list names
    // its files folder by folder: the last folder's answer is kept at hand.
    std::map<std::string, int, std::less<>> folderErrors;
    std::string lastFolder;
    int lastFolderError = 0;
    bool unreachable = false;
    const auto folderError = [&](const std::string& host) {
        const std::string_view folder =
            std::string_view(host).substr(0, std::min(host.size(), host.find_last_of('/')));
        if (!lastFolder.empty() && folder == lastFolder)
            return lastFolderError;
        auto known = folderErrors.find(folder);
        if (known == folderErrors.end()) {
            EntryStatus status;
            const int error = files.system().statPath(host, status) == EACCES ? EACCES : 0;
            known = folderErrors.emplace(std::string(folder), error).first;
        }
        lastFolder = known->first;
        lastFolderError = known->second;
        return lastFolderError;
    };
    services.fileExists = [&](const std::string& path) {
        std::optional<std::string> host = files.resolveFile(path);
        if (!host)
            return false;
        if (const int error = folderError(*host); error != 0) {
            unreachable = true;
            const std::string why = fileErrorText(FileError::cannotOpen(path, error));
            report.failed.push_back(
                {path, why, addEntry(path, "failed", std::move(host)).hostPath});
            say(terminalText(path) + ": " + why);
            return false;
        }
        ++report.found;
        addEntry(path, "found", std::move(host));
        return true;
    };
    services.showProgress = [&](const std::string& path) {
        stopPointReached();
        ++line;
        if (!path.empty())
            ++report.files;
    };
    services.reportMissing = [&](const std::string& path) {
        if (std::exchange(unreachable, false))
            return;
        addEntry(path, "missing", std::nullopt);
        report.missing.push_back(path);
        say(missingFileText(path));
    };
    ScanResult found = runScanAsListed(shownLines, services);
    listedFiles_ = std::move(found.listedFiles);
    return std::move(found.foundFiles);
}

std::vector<std::string> BatchContext::listedFound() const
{
    return splitFoundFiles(listedFiles_);
}

std::vector<std::size_t> BatchContext::foundEntries(std::size_t foundCount) const
{
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < report.entries.size(); ++i) {
        if (report.entries[i].state == "found")
            indexes.push_back(i);
    }
    // A path that held a ";" of its own falls apart where FoundFiles is split: its pieces match
    // no entry, and the entries keep the scan's word.
    if (indexes.size() != foundCount)
        indexes.clear();
    return indexes;
}

void BatchContext::settleEntries(const char* from, const char* to)
{
    for (BatchEntry& entry : report.entries) {
        if (entry.state == from)
            entry.state = to;
    }
}

std::string systemReason(int cause)
{
    return systemReasonText(cause);
}

std::string fileErrorText(const FileError& error)
{
    std::string text = fileErrorMessage(error);
    // A file too large to read, or to hold in memory, is refused by the program, not by the
    // system: the message says why, in the windows' words, and no system reason follows.
    if (error.cause() != 0 && !error.isTooLarge() && !error.isOutOfMemory())
        text += "(" + systemReason(error.cause()) + ")";
    return text;
}

std::string missingFileText(const std::string& programPath)
{
    return terminalText(programPath) + messages::kFileMissing;
}

} // namespace vorpel
