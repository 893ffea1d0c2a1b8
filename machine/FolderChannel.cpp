#include "machine/FolderChannel.h"

#include "core/FileError.h"
#include "system/FileErrorText.h"
#include "system/FileIo.h"
#include "system/FileWriter.h"
#include "system/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace vorpel {
namespace {

// The bytes go to the file in pieces of this size, so that progress (and a stop) is told
// while a large program is written.
constexpr std::size_t kPutPiece = 64 * 1024;

ChannelError localError(const std::string& what, int cause)
{
    return ChannelError{ChannelErrorKind::Local, what + "(" + systemReasonText(cause) + ")"};
}

} // namespace

FolderChannel::FolderChannel(SystemCalls& sys, std::string hostFolder)
    : sys_(sys), hostFolder_(std::move(hostFolder))
{
    while (hostFolder_.size() > 1 && hostFolder_.back() == '/')
        hostFolder_.pop_back();
}

FolderChannel::~FolderChannel() = default;

std::string FolderChannel::destinationOf(std::string_view name) const
{
    return (hostFolder_ == "/" ? hostFolder_ : hostFolder_ + "/") + std::string(name);
}

std::string FolderChannel::destination() const
{
    return hostFolder_;
}

ChannelError FolderChannel::folderError(int cause) const
{
    // A share not mounted, or a stick not plugged in, is the folder channel's lost connection.
    return ChannelError{ChannelErrorKind::Connect,
                        "送信先のフォルダ " + hostFolder_ + " に書き込めません。("
                            + systemReasonText(cause) + ")"};
}

ChannelStatus FolderChannel::open()
{
    EntryStatus status;
    if (const int rc = sys_.statPath(hostFolder_, status); rc != 0)
        return folderError(rc);
    if (status.kind != EntryKind::Folder)
        return folderError(ENOTDIR);
    // A run killed while it wrote left its hidden temporary: it goes now, as with the copy.
    removeStaleTemporaries(sys_, hostFolder_);
    return std::nullopt;
}

ChannelStatus FolderChannel::listNames(std::vector<std::string>& names)
{
    names.clear();
    std::vector<std::string> entries;
    std::vector<std::optional<EntryKind>> kinds;
    if (const int rc = sys_.listFolderKinds(hostFolder_, entries, kinds); rc != 0)
        return folderError(rc);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A hidden name is a temporary being written (or left): no program.
        if (entries[i].empty() || entries[i][0] == '.')
            continue;
        std::optional<EntryKind> kind = kinds[i];
        if (!kind || *kind == EntryKind::Link) {
            EntryStatus status;
            if (sys_.statPath(destinationOf(entries[i]), status) != 0)
                continue;
            kind = status.kind;
        }
        if (*kind == EntryKind::File)
            names.push_back(std::move(entries[i]));
    }
    std::sort(names.begin(), names.end());
    return std::nullopt;
}

ChannelStatus FolderChannel::pathOf(const std::string& name, std::string& path) const
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        return ChannelError{ChannelErrorKind::Local,
                            "フォルダの中のファイル名として使えない名前です: " + name};
    path = destinationOf(name);
    return std::nullopt;
}

ChannelStatus FolderChannel::put(const std::string& name, std::string_view bytes,
                                 const ChannelProgress& progress)
{
    std::string path;
    if (ChannelStatus refused = pathOf(name, path))
        return refused;
    FileReplacement replacement(sys_);
    if (const int rc = replacement.begin(path); rc != 0)
        return rc == ENOENT || rc == ENOTDIR ? folderError(rc)
                                             : localError(path + " に書き込めません。", rc);
    std::uint64_t done = 0;
    while (done < bytes.size()) {
        const std::size_t piece = std::min<std::uint64_t>(kPutPiece, bytes.size() - done);
        if (const int rc = replacement.file().writeAll(bytes.substr(done, piece)); rc != 0)
            return localError(path + " に書き込めません。", rc);
        done += piece;
        if (progress && !progress(done))
            return ChannelError{ChannelErrorKind::Stopped, "中断しました。"};
    }
    // Stored on the disk before it takes the name: a stick pulled out right after the send
    // holds the whole program or the old one.
    if (const int rc = replacement.commit(Durability::OnDisk); rc != 0)
        return localError(path + " に書き込めません。", rc);
    return std::nullopt;
}

ChannelStatus FolderChannel::get(const std::string& name, std::string& bytes,
                                 const ChannelProgress& progress)
{
    std::string path;
    if (ChannelStatus refused = pathOf(name, path))
        return refused;
    try {
        bytes = readHostFile(sys_, path, path);
    } catch (const FileError& error) {
        if (error.isMissing())
            return ChannelError{ChannelErrorKind::NotFound,
                                name + " は送信先のフォルダに有りません。"};
        std::string text = fileErrorMessage(error);
        if (error.cause() != 0)
            text += "(" + systemReasonText(error.cause()) + ")";
        return ChannelError{ChannelErrorKind::Local, text};
    }
    if (progress && !progress(bytes.size()))
        return ChannelError{ChannelErrorKind::Stopped, "中断しました。"};
    return std::nullopt;
}

} // namespace vorpel
