#pragma once
// The windows' side of the transfer history: a copy's files are recorded as they are written, a
// join when its output is complete, and a record that went to the pending file or could not be
// kept is told once, in a box after the command, without changing anything the command did.
#include "system/CopyEngine.h"
#include "system/TransferHistory.h"
#include "system/TransferRecorder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace vorpel {

struct Services;

// Records transfer when the services name a history; the text for the user when it did not all
// reach the history, or nothing.
std::optional<std::string> recordWindowTransfer(Services& services, const TransferRecord& transfer);

// The copy's questions passed on to the window's own face, with each file the copy writes
// added to the history at once (when the services name one).
class RecordingCopyUi : public CopyUi {
public:
    // transfer: the transfer's facts, asked for when the first file has been written (the
    // destination folder exists then).
    RecordingCopyUi(CopyUi& face, Services& services, std::function<TransferRecord()> transfer);

    bool confirmCreateFolder(const std::string& programFolder) override;
    ReplaceAnswer confirmReplace(const std::string& targetProgramPath) override;
    void reportError(const std::string& sourceProgramPath, const std::string& why) override;
    bool progress(std::size_t doneFiles, std::size_t totalFiles, std::uint64_t doneBytes,
                  std::uint64_t totalBytes, const std::string& currentProgramPath) override;
    void fileCopied(const CopiedFile& file) override;
    void finished(const CopyReport& report) override;

    // After the copy: ends the record; the text for the user when it did not all reach the
    // history, or nothing.
    std::optional<std::string> endRecord();

private:
    CopyUi& face_;
    Services& services_;
    std::function<TransferRecord()> transfer_;
    std::unique_ptr<TransferRecorder> recorder_;
};

// The box that tells the user the transfer was not (or not yet) recorded.
void showHistoryFailure(Services& services, QWidget* owner, const std::string& failure);

} // namespace vorpel
