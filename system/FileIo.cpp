#include "system/FileIo.h"

#include "core/FileError.h"
#include "core/Settings.h"
#include "system/Cp932Codec.h"
#include "system/File.h"
#include "system/SourceState.h"

#include <cerrno>
#include <new>
#include <stdexcept>

namespace vorpel {
namespace {

constexpr std::size_t kReadChunk = 1 << 16;

// "256 MB" for the message that names a bound.
std::string sizeText(std::uint64_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

} // namespace

std::string readHostFile(SystemCalls& sys, const std::string& hostPath,
                         std::string_view programPathForMessage, std::uint64_t maxBytes)
{
    std::string bytes;
    readHostFileInto(sys, hostPath, programPathForMessage, bytes, maxBytes);
    return bytes;
}

PieceReader::PieceReader(SystemCalls& sys, const std::string& hostPath,
                         std::string programPathForMessage)
    : file_(std::make_shared<File>(sys)), programPath_(std::move(programPathForMessage)),
      hostPath_(hostPath)
{
    EntryStatus status;
    int error = sys.statPath(hostPath, status);
    if (error == 0 && status.kind == EntryKind::Folder)
        error = EISDIR;
    else if (error == 0 && status.kind != EntryKind::File)
        error = EINVAL; // a pipe or a device could block the program for ever
    if (error == 0)
        error = file_->open(hostPath, OpenRead);
    if (error == 0)
        error = file_->status(opened_);
    if (error != 0)
        throw FileError::cannotOpen(programPath_, error);
    sizeWhenOpened_ = status.size;
}

bool PieceReader::unchanged() const
{
    return unchangedSinceOpened(file_->system(), *file_, hostPath_, opened_);
}

std::size_t PieceReader::read(std::string& buffer)
{
    std::size_t got = 0;
    if (const int error = file_->readFully(buffer.data(), buffer.size(), got))
        throw FileError::cannotOpen(programPath_, error);
    lastOffset_ = nextOffset_;
    nextOffset_ += got;
    return got;
}

void readHostFileInto(SystemCalls& sys, const std::string& hostPath,
                      std::string_view programPathForMessage, std::string& bytes,
                      std::uint64_t maxBytes)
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
    // A size that no memory could hold is reported as such (below); any other size past the
    // bound for the kind of file is refused here, before the file is opened.
    if (status.size > maxBytes && status.size <= bytes.max_size() - kReadChunk)
        throw FileError::tooLarge(std::string(programPathForMessage), sizeText(maxBytes));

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
    const auto outOfMemory = [&] {
        return FileError::outOfMemory(std::string(programPathForMessage));
    };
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
            // A file that grows while it is read is still held to the bound.
            if (filled > maxBytes)
                throw FileError::tooLarge(std::string(programPathForMessage), sizeText(maxBytes));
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

std::string readProgramFile(const FileNamespace& files, std::string_view programPath,
                            std::uint64_t maxBytes)
{
    const std::optional<std::string> hostPath = files.resolve(programPath);
    if (!hostPath)
        throw FileError::cannotOpen(std::string(programPath), ENOENT);
    return readHostFile(files.system(), *hostPath, programPath, maxBytes);
}

std::string readLinkFile(const FileNamespace& files, std::string_view programPath)
{
    return readProgramFile(files, programPath, kLinkFileLimit);
}

LinkLines readLinkLines(const FileNamespace& files, std::string_view programPath,
                        std::string* bytesRead)
{
    try {
        std::string bytes = readLinkFile(files, programPath);
        if (bytesRead)
            *bytesRead = bytes;
        return LinkLines::fromFileBytes(std::move(bytes));
    } catch (const std::bad_alloc&) {
        throw FileError::outOfMemory(std::string(programPath));
    }
}

LinkLines readLinkLinesForWindow(const FileNamespace& files, std::string_view programPath,
                                 const std::function<void()>& shownWhereRead)
{
    try {
        return readLinkLines(files, programPath);
    } catch (const FileError& error) {
        if (!error.isOutOfMemory() && !error.isTooLarge())
            shownWhereRead();
        throw;
    }
}

void readProgramFileInto(const FileNamespace& files, std::string_view programPath,
                         std::string& bytes)
{
    const std::optional<std::string> hostPath = files.resolve(programPath);
    if (!hostPath)
        throw FileError::cannotOpen(std::string(programPath), ENOENT);
    readHostFileInto(files.system(), *hostPath, programPath, bytes);
}

IniDocument readSettingsDocument(SystemCalls& sys, const std::string& hostPath)
{
    const std::string pathForMessage = utf8ToCp932(hostPath).value_or(hostPath);
    return IniDocument::parse(readHostFile(sys, hostPath, pathForMessage, kSmallFileLimit));
}

SettingsRead readSettingsFile(SystemCalls& sys, const std::string& hostPath)
{
    SettingsRead read;
    try {
        read.document = readSettingsDocument(sys, hostPath);
    } catch (const FileError& error) {
        // Missing or unreadable: the defaults, silently. Too large: the defaults too, but the
        // user must learn why the settings they had are gone.
        if (error.isTooLarge())
            read.refusal = error;
    }
    return read;
}

void writeSettingsFile(SystemCalls& sys, const std::string& hostPath, const Settings& settings)
{
    const std::string pathForMessage = utf8ToCp932(hostPath).value_or(hostPath);
    // Other sections of the file (a hand-written "Drives" section) must survive the write, so
    // the file is read first; one that exists but cannot be read is not replaced blindly.
    IniDocument ini;
    std::optional<std::string> stored;
    try {
        stored = readHostFile(sys, hostPath, pathForMessage, kSmallFileLimit);
        ini = IniDocument::parse(*stored);
    } catch (const FileError& error) {
        if (!error.isMissing())
            throw FileError::cannotWrite(pathForMessage, error.cause());
    }
    writeSettings(ini, settings);
    const std::string bytes = ini.serialize();
    // A close that changed no setting leaves the file as it is, rather than making a new file
    // and waiting for the disk at every close. Only when the file could be replaced: one that
    // cannot (read-only, or in a read-only folder) still gets its message at every close.
    if (stored && *stored == bytes && checkReplaceable(sys, hostPath) == 0)
        return;
    writeFileAtomically(sys, hostPath, bytes, pathForMessage);
}

} // namespace vorpel
