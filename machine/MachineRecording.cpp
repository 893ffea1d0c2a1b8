/*
 * Writes the programs one run moves to the transfer history as each is done. The byte form of add
 * hashes and passes on to the sized form, which begins the recorder on the first program and then
 * reports each file to it. end closes the record, and the destructor calls it too, so a run left
 * early is still closed. Programs are added before end, and the FileNamespace must outlive the
 * object, which keeps only a reference.
 */
#include "machine/MachineRecording.h"

#include "system/Sha256.h"
#include "system/TransferRecording.h"

#include <utility>

namespace vorpel {

MachineRecording::MachineRecording(const std::optional<HistoryPlace>& place,
                                   const FileNamespace& files, MachineTransfer transfer)
    : place_(place), files_(files), transfer_(std::move(transfer))
{
    // A history without a place (no home folder) records nothing rather than fail the run.
    if (place_ && place_->path.empty())
        place_.reset();
}

MachineRecording::~MachineRecording()
{
    end();
}

void MachineRecording::add(const MachineFile& file, std::string_view bytes)
{
    // Checked here as well, so that nothing is hashed when nothing will be recorded.
    if (place_)
        add(file, bytes.size(), sha256Hex(bytes));
}

void MachineRecording::add(const MachineFile& file, std::uint64_t size, std::string sha256)
{
    if (!place_)
        return;
    if (!recorder_) {
        // Begun with the first program: a run that moves nothing leaves no transfer.
        TransferRecord record;
        if (!transfer_.listProgram.empty()) {
            const TransferOrigin origin =
                transferOrigin(files_, transfer_.invocation, transfer_.listProgram);
            record.listProgram = origin.listProgram;
            // The host path from transferOrigin wins; the caller's listHost fills in only when
            // that is empty.
            record.listHost = origin.listHost.empty() ? transfer_.listHost : origin.listHost;
            record.listSha256 = origin.listSha256;
        }
        record.command = transfer_.command;
        record.invocation = transfer_.invocation;
        record.destinationProgram = transfer_.profile;
        record.destinationHost = transfer_.destination;
        recorder_ = std::make_unique<TransferRecorder>(*place_);
        recorder_->begin(std::move(record));
    }
    RecordedFile recorded;
    recorded.programPath = file.programPath;
    recorded.sourceHost = file.sourceHost;
    recorded.targetHost = file.targetHost;
    recorded.size = size;
    recorded.modifiedNs = file.modifiedNs;
    recorded.sha256 = std::move(sha256);
    recorder_->fileWritten(recorded);
}

std::string MachineRecording::end()
{
    if (!recorder_)
        return {};
    // The destructor calls end again after an explicit call: the flag closes the recorder once,
    // while the message is returned each time.
    if (!ended_) {
        ended_ = true;
        recorder_->end();
    }
    return recorder_->message();
}

bool MachineRecording::recorded() const
{
    return recorder_ && recorder_->fate() == RecordFate::Recorded;
}

} // namespace vorpel
