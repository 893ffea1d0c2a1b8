/*
 * Records a run's files in the transfer history one by one, and turns to the pending file for the
 * rest of the run once the history throws. Each file gets its target identity, then goes to the
 * history or to the pending file. An empty history_ marks the failure, an id of 0 in transfer_
 * means no row has been written yet, and position_ numbers the files across both places. begin has
 * to come before the first file and end after the last. fate_ only gets worse until end manages to
 * import what was left pending.
 */
#include "system/TransferRecorder.h"
#include "system/TransferRecording.h"

#include "system/FileErrorText.h"
#include "system/PendingRecords.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vorpel {
namespace {

// Tells this run's pieces from every other run's in the pending file.
std::string newRunKey()
{
    unsigned char random[16] = {};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t got = ::read(fd, random, sizeof random);
        ::close(fd);
    }
    // Process IDs are reused over time, so a clock count and random digits are joined to this one.
    std::string key = std::to_string(::getpid()) + "-"
        + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-";
    static const char digits[] = "0123456789abcdef";
    for (const unsigned char byte : random) {
        // High half first: 0x3A becomes "3", then "a".
        key.push_back(digits[byte >> 4]);
        key.push_back(digits[byte & 0xF]);
    }
    return key;
}

} // namespace

TransferRecorder::TransferRecorder(HistoryPlace place, std::function<void(const std::string&)> tell)
    : place_(std::move(place)), tell_(std::move(tell)), runKey_(newRunKey())
{}

TransferRecorder::~TransferRecorder() = default;

void TransferRecorder::begin(TransferRecord transfer)
{
    // transfer_ is copied for the first record and for each pending piece, so it is kept without
    // files.
    transfer.files.clear();
    stampTransfer(transfer);
    transfer_ = std::move(transfer);
    // transfer_ is already set here, so a history that cannot be opened, or an import that throws,
    // still leaves the facts that pending pieces need.
    try {
        history_ = std::make_unique<TransferHistory>(place_);
        importPendingRecords(*history_, place_.path);
    } catch (const std::exception& error) {
        history_.reset();
        reason_ = error.what();
    }
}

RecordedFile TransferRecorder::identified(const RecordedFile& written) const
{
    // A copy's target is known by its folder's identity and its own name, as the record of a
    // whole copy knows it.
    RecordedFile file = written;
    // An identity the caller has filled in is kept. A file without a target path, as in a join,
    // keeps its empty one.
    if (file.targetIdentity.volume.empty() && !file.targetHost.empty())
        file.targetIdentity = targetIdentityIn(transfer_, file.targetHost);
    return file;
}

void TransferRecorder::filesWritten(const std::vector<RecordedFile>& files)
{
    if (files.empty())
        return;
    if (history_ && transfer_.id == 0) {
        TransferRecord whole = transfer_;
        whole.files.clear();
        whole.files.reserve(files.size());
        for (const RecordedFile& file : files)
            whole.files.push_back(identified(file));
        try {
            transfer_.id = history_->add(whole);
            // Moves past the whole batch: after three files at positions 0 to 2, a later file is
            // added at 3.
            position_ += static_cast<std::int64_t>(files.size());
            return;
        } catch (const std::exception& error) {
            // Nothing of it was written: each file goes where fileWritten puts it now.
            history_.reset();
            reason_ = error.what();
        }
    }
    for (const RecordedFile& file : files)
        fileWritten(file);
}

void TransferRecorder::fileWritten(const RecordedFile& written)
{
    RecordedFile file = identified(written);
    if (history_) {
        try {
            if (transfer_.id == 0) {
                // The row and its first file go in together, and the id that add returns is what
                // later files are added under.
                TransferRecord first = transfer_;
                first.files = {file};
                transfer_.id = history_->add(first);
            } else {
                history_->addFile(transfer_.id, position_, file);
            }
            ++position_;
            return;
        } catch (const std::exception& error) {
            // A busy database already made this run wait once: the rest of it is kept pending.
            history_.reset();
            reason_ = error.what();
        }
    }
    // Reached when the history was already gone and when it has just thrown. position_ has not
    // moved yet in either case, so the piece keeps the number the file would have had in the
    // history.
    keepPending(file);
    ++position_;
}

void TransferRecorder::keepPending(const RecordedFile& file)
{
    // Without a place for the history there is none for its pending file either.
    if (place_.path.empty()) {
        failed(reason_);
        return;
    }
    // The piece carries the transfer's facts and its id, which is not 0 when earlier files of this
    // run reached the history.
    PendingTransfer piece{runKey_, transfer_, position_};
    piece.record.files = {file};
    if (const int error = appendPendingPiece(place_.path, piece)) {
        failed(pendingPathOf(place_.path) + ": " + systemReasonText(error));
        return;
    }
    // Only the first piece changes the fate and tells the user. A run that is already Lost stays
    // so, even if later files can be kept.
    if (fate_ == RecordFate::Recorded) {
        fate_ = RecordFate::Pending;
        if (tell_)
            tell_(message());
    }
}

void TransferRecorder::failed(const std::string& reason)
{
    // Read before fate_ changes, so that only the first loss is told. lostReason_ has to be set
    // before message() is called, which reads it.
    const bool first = fate_ != RecordFate::Lost;
    fate_ = RecordFate::Lost;
    lostReason_ = reason;
    if (first && tell_)
        tell_(message());
}

void TransferRecorder::end()
{
    if (fate_ != RecordFate::Pending)
        return;
    try {
        // Opened anew, because history_ was dropped when the run turned to the pending file.
        TransferHistory history(place_);
        importPendingRecords(history, place_.path);
        fate_ = RecordFate::Recorded;
    } catch (const std::exception&) {
        // Still pending: the next run adds it.
    }
}

std::string TransferRecorder::message() const
{
    switch (fate_) {
    case RecordFate::Recorded:
        return {};
    case RecordFate::Pending:
        return "転送履歴に今は書き込めません。" + place_.path + ": " + reason_ + " 記録は "
            + pendingPathOf(place_.path) + " に残し、次に書き込める時に転送履歴に加えます。";
    case RecordFate::Lost:
        // Without a place for the history, keepPending passes reason_ itself on as the loss, and
        // the text then gives it once instead of twice.
        if (lostReason_ == reason_)
            return "転送履歴を記録出来ませんでした。" + place_.path + ": " + reason_;
        return "転送履歴を記録出来ませんでした。" + place_.path + ": " + reason_ + " ("
            + lostReason_ + ")";
    }
    return {};
}

} // namespace vorpel
