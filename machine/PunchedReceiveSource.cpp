/*
 * Reads the control's whole transmission through the channel on the first call to next, closes the
 * channel again, and from then on hands out the stored programs one per call, in arrival order.
 */
#include "machine/PunchedReceiveSource.h"

#include "machine/SerialChannel.h"

#include <utility>

namespace vorpel {

PunchedReceiveSource::PunchedReceiveSource(SerialChannel& channel, const PunchedWait& wait,
                                           ChannelProgress progress)
    : channel_(channel), wait_(wait), progress_(std::move(progress))
{}

ChannelStatus PunchedReceiveSource::next(std::optional<ReceivedProgram>& program)
{
    program.reset();
    if (!received_) {
        received_ = true;
        if (ChannelStatus opened = channel_.open())
            return opened;
        ended_ = receivePunched(channel_.port(), wait_, programs_, progress_);
        channel_.close();
    }
    if (next_ < programs_.size()) {
        PunchedProgram& punched = programs_[next_++];
        program = ReceivedProgram{{}, channel_.destination(), std::move(punched.bytes),
                                  punched.complete};
        return std::nullopt;
    }
    // The reading's error is told once; a further call gives neither program nor error, which
    // marks the end.
    return std::exchange(ended_, std::nullopt);
}

} // namespace vorpel
