#include "batch/BatchContext.h"

#include "core/FileError.h"
#include "core/Scan.h"
#include "system/FileErrorText.h"
#include "system/FileNamespace.h"

#include <cstring>

namespace vorpel {

BatchContext::BatchContext(const BatchOptions& batchOptions, FileNamespace& namespaceOfFiles,
                           std::ostream& out, std::ostream& err, bool progressBar,
                           std::function<int()> stopSignal)
    : options(batchOptions), files(namespaceOfFiles), progress(err, progressBar), out_(out),
      err_(err), stopSignal_(std::move(stopSignal))
{}

void BatchContext::say(const std::string& utf8Line)
{
    if (options.json)
        return;
    progress.clear();
    out_ << utf8Line << '\n';
}

void BatchContext::stopWith(const std::string& utf8Message)
{
    progress.clear();
    report.error = utf8Message;
    err_ << "vorpel-batch: " << utf8Message << std::endl;
}

int BatchContext::stopSignal()
{
    const int signal = stopSignal_ ? stopSignal_() : 0;
    if (signal != 0)
        report.interrupted = true;
    return signal;
}

void BatchContext::record(const TransferRecord& transfer)
{
    if (!history)
        return;
    if (const std::optional<std::string> failure = recordTransfer(*history, transfer)) {
        progress.clear();
        report.historyError = *failure;
        err_ << "vorpel-batch: " << *failure << std::endl;
        return;
    }
    report.recorded = true;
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
    services.fileExists = [this](const std::string& path) {
        const bool exists = files.isFile(path);
        if (exists)
            ++report.found;
        return exists;
    };
    services.showProgress = [this](const std::string& path) {
        stopPointReached();
        if (!path.empty())
            ++report.files;
    };
    services.reportMissing = [this](const std::string& path) {
        report.missing.push_back(path);
        say(missingFileText(path));
    };
    return runScan(shownLines, services);
}

std::string systemReason(int cause)
{
    return std::strerror(cause);
}

std::string fileErrorText(const FileError& error)
{
    std::string text = fileErrorMessage(error);
    if (error.cause() != 0)
        text += "(" + systemReason(error.cause()) + ")";
    return text;
}

std::string missingFileText(const std::string& programPath)
{
    return terminalText(programPath) + "のﾌｧｲﾙが有りません。";
}

} // namespace vorpel
