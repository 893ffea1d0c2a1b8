/*
 * Writes finished transfers into the history, either in one go or file by file while a copy runs.
 * RecordingCopyUi stands between the copy and the window's own face: it forwards each call and
 * also records each copied file. Without a history in the services, nothing is recorded and no
 * failure is reported.
 */
#include "forms/HistoryRecording.h"

#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "system/TransferRecording.h"

namespace vorpel {
namespace {

std::optional<std::string> endedRecord(TransferRecorder& recorder)
{
    // The fate is read only after end(), so it covers the whole record.
    recorder.end();
    if (recorder.fate() == RecordFate::Recorded)
        return std::nullopt;
    return recorder.message();
}

} // namespace

std::optional<std::string> recordWindowTransfer(Services& services, const TransferRecord& transfer)
{
    if (!services.history)
        return std::nullopt;
    TransferRecorder recorder(*services.history);
    recorder.begin(transfer);
    recorder.filesWritten(transfer.files);
    return endedRecord(recorder);
}

RecordingCopyUi::RecordingCopyUi(CopyUi& face, Services& services,
                                 std::function<TransferRecord()> transfer)
    : face_(face), services_(services), transfer_(std::move(transfer))
{}

bool RecordingCopyUi::confirmCreateFolder(const std::string& programFolder)
{
    return face_.confirmCreateFolder(programFolder);
}

ReplaceAnswer RecordingCopyUi::confirmReplace(const std::string& targetProgramPath)
{
    return face_.confirmReplace(targetProgramPath);
}

void RecordingCopyUi::reportError(const std::string& sourceProgramPath, const std::string& why)
{
    face_.reportError(sourceProgramPath, why);
}

bool RecordingCopyUi::progress(std::size_t doneFiles, std::size_t totalFiles,
                               std::uint64_t doneBytes, std::uint64_t totalBytes,
                               const std::string& currentProgramPath)
{
    return face_.progress(doneFiles, totalFiles, doneBytes, totalBytes, currentProgramPath);
}

void RecordingCopyUi::fileCopied(const CopiedFile& file)
{
    face_.fileCopied(file);
    if (!services_.history)
        return;
    // The record starts with the first copied file, so a copy that writes none leaves no record.
    // With three files, transfer_ is asked once and fileWritten runs three times.
    if (!recorder_) {
        recorder_ = std::make_unique<TransferRecorder>(*services_.history);
        recorder_->begin(transfer_());
    }
    recorder_->fileWritten(recordedCopy(file));
}

void RecordingCopyUi::finished(const CopyReport& report)
{
    face_.finished(report);
}

std::optional<std::string> RecordingCopyUi::endRecord()
{
    // No recorder means no file was copied or there is no history, so there is nothing to report.
    if (!recorder_)
        return std::nullopt;
    return endedRecord(*recorder_);
}

void showHistoryFailure(Services& services, QWidget* owner, const std::string& failure)
{
    showMessageBox(services.dialogs, owner, QString::fromStdString(failure),
                   QStringLiteral("転送履歴"), MessageIcon::Warning);
}

} // namespace vorpel
