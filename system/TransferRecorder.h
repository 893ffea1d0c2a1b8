#pragma once
// A run's record written as the run goes: the transfer is begun before its first file and each
// file is added as soon as it is written, so a run killed at any moment leaves in the history
// every file it finished (at most the one being written missing) and never one it did not
// write. A record the history cannot take now (its database locked longer than the wait, a
// full disk, a read-only database) goes to the pending file (system/PendingRecords) and is added
// by the next run that can write. Used by the window and vorpel-batch alike.
#include "system/TransferHistory.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorpel {

// What became of a run's record, the worst of its files.
enum class RecordFate {
    Recorded, // every file is in the history
    Pending,  // some wait in the pending file
    Lost,     // some could be kept nowhere
};

class TransferRecorder {
public:
    // tell: called with the user's message (UTF-8) once when the record first goes to the
    // pending file, and once when part of it is lost; may be empty.
    explicit TransferRecorder(HistoryPlace place,
                              std::function<void(const std::string&)> tell = {});
    ~TransferRecorder();
    TransferRecorder(const TransferRecorder&) = delete;
    TransferRecorder& operator=(const TransferRecorder&) = delete;

    // The transfer's facts, its files left out; the time, user and machine are filled in when
    // empty. The records other runs left pending are added now when the history can be
    // written. The transfer's row is written with its first file: a run that writes nothing
    // leaves no transfer.
    void begin(TransferRecord transfer);
    // One file written: added to the history in a transaction of its own, or, once the history
    // has failed this run, straight to the pending file without waiting for it again.
    void fileWritten(const RecordedFile& file);
    // Every file of a transfer known whole only once it is done (a join, whose output appears
    // at its end): added in one transaction when none was added before, else one by one.
    void filesWritten(const std::vector<RecordedFile>& files);
    // The run has ended: what went to the pending file is tried once more.
    void end();

    RecordFate fate() const { return fate_; }
    // Whether any file was given to fileWritten.
    bool anyFile() const { return position_ > 0; }
    // What the user is told when the fate is not Recorded (UTF-8); empty otherwise.
    std::string message() const;

private:
    RecordedFile identified(const RecordedFile& written) const;
    void keepPending(const RecordedFile& file);
    void failed(const std::string& reason);

    HistoryPlace place_;
    std::function<void(const std::string&)> tell_;
    std::unique_ptr<TransferHistory> history_; // none once the history has failed this run
    TransferRecord transfer_;
    std::string runKey_;
    std::int64_t position_ = 0; // files given so far
    RecordFate fate_ = RecordFate::Recorded;
    std::string reason_; // why the history failed
    std::string lostReason_;
};

} // namespace vorpel
