#pragma once
// What a control punches out over RS-232, handed to the receive engine one program at a time:
// the line is read until the programs asked for have come or it goes quiet, then each program
// (whole or broken off) goes on in the order it came. The bytes carry no name: the engine names
// each by its O-number.
#include "machine/PunchedStream.h"
#include "machine/ReceiveEngine.h"

#include <cstddef>
#include <vector>

namespace vorpel {

class SerialChannel;

class PunchedReceiveSource : public ReceiveSource {
public:
    PunchedReceiveSource(SerialChannel& channel, const PunchedWait& wait, ChannelProgress progress);
    ChannelStatus next(std::optional<ReceivedProgram>& program) override;

private:
    SerialChannel& channel_;
    PunchedWait wait_;
    ChannelProgress progress_;
    std::vector<PunchedProgram> programs_;
    std::size_t next_ = 0;
    bool received_ = false;
    ChannelStatus ended_; // what ended the reading, told after the programs that came before it
};

} // namespace vorpel
