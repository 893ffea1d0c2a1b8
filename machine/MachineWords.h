#pragma once
// The words of the machine profiles, each written once: the settings file's values, what
// "vorpel-batch machines" prints and its JSON all read these tables.
#include "machine/MachineProfile.h"

#include <optional>
#include <string_view>

namespace vorpel {

std::string_view channelWord(MachineChannelKind kind);
std::optional<MachineChannelKind> channelFromWord(std::string_view word);

std::string_view lineEndWord(ProgramLineEnd eob);
std::optional<ProgramLineEnd> lineEndFromWord(std::string_view word);

std::string_view namingWord(ProgramNaming naming);
std::optional<ProgramNaming> namingFromWord(std::string_view word);

std::string_view flowWord(SerialFlow flow);
std::optional<SerialFlow> flowFromWord(std::string_view word);

std::string_view parityWord(SerialParity parity);
std::optional<SerialParity> parityFromWord(std::string_view word);

std::string_view modeWord(SerialMode mode);
std::optional<SerialMode> modeFromWord(std::string_view word);

// FtpSettings::tls: "explicit" (true) asks for TLS on the control connection, "none" (false)
// does not.
std::string_view tlsWord(bool explicitTls);
std::optional<bool> tlsFromWord(std::string_view word);

} // namespace vorpel
