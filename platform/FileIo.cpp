#include "platform/FileIo.h"

#include "core/FileError.h"
#include "platform/File.h"

#include <cerrno>
#include <new>
#include <stdexcept>

namespace vorpel {
namespace {

constexpr std::size_t kReadChunk = 1 << 16;

} // namespace

std::string readHostFile(SystemCalls& sys, const std::string& hostPath,
                         std::string_view programPathForMessage)
{
    std::string bytes;
    readHostFileInto(sys, hostPath, programPathForMessage, bytes);
    return bytes;
}

void readHostFileInto(SystemCalls& sys, const std::string& hostPath,
                      std::string_view programPathForMessage, std::string& bytes)
{
    const auto fail = [&](int error) {
        return FileError::cannotOpen(std::string(programPathForMessage), error);
    };
    EntryStatus status;
    if (const int error = sys.statPath(hostPath, status))
        throw fail(error);
    if (status.kind == EntryKind::Folder)
        throw fail(EISDIR);
    // A pipe or a device could block the program for ever: only regular files are read.
    if (status.kind != EntryKind::File)
        throw fail(EINVAL);

    // Should a pipe take the name after the check, the open returns at once and the kind of
    // what was opened is checked again.
    File file(sys);
    if (const int error = file.open(hostPath, OpenRead | OpenNonBlocking))
        throw fail(error);
    EntryStatus opened;
    if (const int error = file.status(opened))
        throw fail(error);
    if (opened.kind != EntryKind::File)
        throw fail(EINVAL);
    // Read straight into the result: joined files are megabytes long. A file that grows while
    // it is read is read to its new end. Room for one more chunk is kept from the start so that
    // the read which finds the end does not move megabytes to a larger block.
    // A file larger than the memory the program can have (a sparse file of many gigabytes)
    // ends the read with a message naming it, before anything was changed for it.
    const auto outOfMemory = [&] { return FileError::outOfMemory(std::string(programPathForMessage)); };
    std::size_t filled = 0;
    try {
        if (status.size > bytes.max_size() - kReadChunk)
            throw outOfMemory();
        const auto expected = static_cast<std::size_t>(status.size);
        bytes.reserve(expected + kReadChunk);
        bytes.resize(expected);
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    }
    for (;;) {
        if (filled == bytes.size()) {
            try {
                bytes.resize(filled + kReadChunk);
            } catch (const std::exception&) { // bad_alloc, or length_error past max_size()
                throw outOfMemory();
            }
        }
        std::size_t got = 0;
        if (const int error = file.read(bytes.data() + filled, bytes.size() - filled, got))
            throw fail(error);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
}

std::string readProgramFile(const FileNamespace& files, std::string_view programPath)
{
    std::string bytes;
    readProgramFileInto(files, programPath, bytes);
    return bytes;
}

void readProgramFileInto(const FileNamespace& files, std::string_view programPath, std::string& bytes)
{
    const std::optional<std::string> hostPath = files.resolve(programPath);
    if (!hostPath)
        throw FileError::cannotOpen(std::string(programPath), ENOENT);
    readHostFileInto(files.system(), *hostPath, programPath, bytes);
}

IniDocument readSettingsFile(SystemCalls& sys, const std::string& hostPath)
{
    try {
        return IniDocument::parse(readHostFile(sys, hostPath, hostPath));
    } catch (const FileError&) {
        return IniDocument();
    }
}

} // namespace vorpel
