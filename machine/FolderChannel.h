#pragma once
// A control reached through a folder: a share the control reads mounted here, or a stick carried
// to it. Each program is written to a temporary file beside its name and renamed into place only
// when whole, as every file the program writes (system/FileWriter), so a share that goes away
// mid-program never holds half a program under its name.
#include "machine/MachineChannel.h"

#include <string>

namespace vorpel {

class SystemCalls;

class FolderChannel : public MachineChannel {
public:
    // hostFolder: the folder's host path (UTF-8).
    FolderChannel(SystemCalls& sys, std::string hostFolder);
    ~FolderChannel() override;

    std::string destinationOf(std::string_view name) const override;
    std::string destination() const override;
    ChannelStatus open() override;
    ChannelStatus listNames(std::vector<std::string>& names) override;
    ChannelStatus put(const std::string& name, std::string_view bytes,
                      const ChannelProgress& progress) override;
    ChannelStatus get(const std::string& name, std::string& bytes,
                      const ChannelProgress& progress) override;
    void close() override {}

private:
    // The host path of a program name, or why a name cannot be one: a name is one file
    // straight in the folder, never a path out of it.
    ChannelStatus pathOf(const std::string& name, std::string& path) const;
    ChannelError folderError(int cause) const;

    SystemCalls& sys_;
    std::string hostFolder_;
};

} // namespace vorpel
