/*
 * Turns a machine profile into a channel to send through, or into the text that names its
 * destination; the profile's channel kind decides both. A folder profile needs one step more:
 * profileFolderHost first resolves its path to an existing host folder, for the channel and the
 * text alike. FTP and serial channels are built straight from their settings, without such a check
 * here.
 */
#include "machine/ChannelFactory.h"

#include "machine/FolderChannel.h"
#include "machine/FtpChannel.h"
#include "machine/FtpChannelUrl.h"
#include "machine/SerialChannel.h"
#include "system/ArgumentPath.h"
#include "system/Cp932Codec.h"
#include "system/FileNamespace.h"
#include "system/UnusablePathError.h"

namespace vorpel {
namespace {

std::unique_ptr<MachineChannel> folderChannel(const MachineProfile& profile,
                                              const FileNamespace& files, ChannelError& error)
{
    // The folder is held as code page 932 bytes; if they do not decode, they are shown as they
    // are.
    const std::string shown = cp932ToUtf8(profile.folder).value_or(profile.folder);
    const std::optional<std::string> host = profileFolderHost(profile, files);
    if (!host) {
        // The share not mounted, the stick not plugged in: said before anything is read.
        error = ChannelError{ChannelErrorKind::Connect,
                             "送信先のフォルダ " + shown + " が有りません。"};
        return nullptr;
    }
    // The channel keeps a reference to files.system(), so that object must outlive it.
    return std::make_unique<FolderChannel>(files.system(), *host);
}

} // namespace

std::optional<std::string> profileFolderHost(const MachineProfile& profile,
                                             const FileNamespace& files)
{
    // Written as a path of the lists ("D:\MC3") or of this machine ("/mnt/mc3"), as
    // vorpel-batch's own arguments are.
    try {
        const std::string shown = cp932ToUtf8(profile.folder).value_or(profile.folder);
        const std::string programPath = argumentProgramPath(files, shown);
        // A path that names a file gives none, as does one the namespace cannot use, caught below.
        if (!files.isFolder(programPath))
            return std::nullopt;
        return files.resolve(programPath);
    } catch (const UnusablePathError&) {
        return std::nullopt;
    }
}

std::string profileDestination(const MachineProfile& profile, const FileNamespace& files)
{
    switch (profile.channel) {
    case MachineChannelKind::Ftp:
        return ftpDestination(profile.ftp);
    case MachineChannelKind::Serial:
        return "serial:" + profile.serial.device;
    case MachineChannelKind::Folder:
        if (const std::optional<std::string> host = profileFolderHost(profile, files))
            return *host;
        return cp932ToUtf8(profile.folder).value_or(profile.folder);
    }
    // Reached only by a channel value outside the three cases.
    return {};
}

std::unique_ptr<MachineChannel> makeChannel(const MachineProfile& profile,
                                            const FileNamespace& files,
                                            const ChannelCredentials& credentials,
                                            ChannelError& error)
{
    switch (profile.channel) {
    case MachineChannelKind::Folder:
        return folderChannel(profile, files, error);
    case MachineChannelKind::Ftp:
        return std::make_unique<FtpChannel>(profile.ftp, credentials);
    case MachineChannelKind::Serial:
        return std::make_unique<SerialChannel>(profile.serial);
    }
    // Only a value outside the cases gets here. A channel that was made leaves error untouched, so
    // test the pointer, not error.
    error = ChannelError{ChannelErrorKind::Unsupported,
                         profile.name + ": この送信方法は使えません。"};
    return nullptr;
}

} // namespace vorpel
