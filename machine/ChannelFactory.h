#pragma once
// The channel a profile names, made in one place for every face: the send window, vorpel-batch's
// send, receive and verify all get their channel here.
#include "machine/MachineChannel.h"
#include "machine/MachineProfile.h"

#include <memory>
#include <optional>
#include <string>

namespace vorpel {

class FileNamespace;

// The host path of a folder profile's existing folder; none when it names none here.
std::optional<std::string> profileFolderHost(const MachineProfile& profile,
                                             const FileNamespace& files);

// Where the profile sends, as both faces show it before a channel is made and as the channel's
// destination() then says it: "ftp://HOST[:PORT]/FOLDER", "serial:DEVICE", or the folder's host
// path (its path as written when it names no folder here). UTF-8.
std::string profileDestination(const MachineProfile& profile, const FileNamespace& files);

// The channel of profile, not yet opened; nullptr with error set when it cannot be made (a
// folder the namespace cannot name, a channel this build cannot speak).
std::unique_ptr<MachineChannel> makeChannel(const MachineProfile& profile,
                                            const FileNamespace& files,
                                            const ChannelCredentials& credentials,
                                            ChannelError& error);

} // namespace vorpel
