/*
 * Keeps transfer records in a file beside the history until they can be imported into it. An
 * append frames one piece with its length and a check, then writes and syncs it under an exclusive
 * lock; an import takes the same lock, decodes what is there, hands it to the history and removes
 * the file. The file on disk is the only state runs share, so the lock and the frame's check keep
 * them apart. Encoding and decoding are a pair: a change to the order or width of a field in one
 * must be made in the other.
 */
#include "system/PendingRecords.h"

#include "system/FileErrorText.h"
#include "system/FileWriter.h"
#include "system/Sha256.h"
#include "system/SystemCalls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorpel {
namespace {

constexpr std::string_view kMagic = "VPR1";
constexpr std::size_t kCheckBytes = 8;
// A length above this, 1 GiB, is taken as damage when decoding, before anything is cut out or
// hashed.
constexpr std::uint32_t kLargestBody = 1u << 30;

// Lowest byte first, whatever the machine's own order: 300 in 4 bytes becomes 2C 01 00 00.
void putNumber(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putText(std::string& out, const std::string& text)
{
    putNumber(out, text.size(), 4);
    out += text;
}

// The first 8 bytes of the body's SHA-256, made from 16 hex digits, two to a byte. It tells a torn
// or altered body from a whole one.
std::string checkOf(std::string_view body)
{
    std::string check;
    const std::string hex = sha256Hex(body);
    for (std::size_t i = 0; i < kCheckBytes; ++i)
        check.push_back(static_cast<char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16)));
    return check;
}

// Reads a body written by encodePendingPiece; any read past its end fails the whole piece.
class BodyReader {
public:
    explicit BodyReader(std::string_view body) : body_(body) {}

    std::uint64_t number(int bytes)
    {
        // take has already moved at_ past the number, so its bytes are read backwards from there,
        // at at_ - bytes + i.
        if (!take(static_cast<std::size_t>(bytes)))
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint64_t{static_cast<unsigned char>(body_[at_ - bytes + i])} << (8 * i);
        return value;
    }
    std::int64_t signedNumber() { return static_cast<std::int64_t>(number(8)); }
    std::string text()
    {
        // A length that could not be read comes back as 0, but good_ is false by then, so take
        // still refuses.
        const auto size = static_cast<std::size_t>(number(4));
        if (!take(size))
            return {};
        return std::string(body_.substr(at_ - size, size));
    }
    // Bytes left over count against a body as much as missing ones do.
    bool whole() const { return good_ && at_ == body_.size(); }
    bool good() const { return good_; }

private:
    bool take(std::size_t size)
    {
        // at_ never passes the end, so the subtraction cannot wrap; at_ + size could, with a
        // damaged length.
        if (!good_ || body_.size() - at_ < size) {
            good_ = false;
            return false;
        }
        at_ += size;
        return true;
    }
    std::string_view body_;
    std::size_t at_ = 0;
    bool good_ = true;
};

std::optional<PendingTransfer> decodeBody(std::string_view body)
{
    BodyReader in(body);
    // The encoder puts a 1 first; a body that begins with any other byte is refused, not read with
    // this layout.
    if (in.number(1) != 1)
        return std::nullopt;
    PendingTransfer piece;
    piece.runKey = in.text();
    TransferRecord& record = piece.record;
    record.id = in.signedNumber();
    piece.firstPosition = in.signedNumber();
    record.timeMs = in.signedNumber();
    // The same twelve texts in the same order as in encodePendingPiece. They carry no names, so
    // swapping two would go unnoticed by the check.
    for (std::string* text :
         {&record.user, &record.machine, &record.command, &record.invocation, &record.listProgram,
          &record.listHost, &record.listSha256, &record.destinationProgram, &record.destinationHost,
          &record.destinationSha256, &record.destinationIdentity.volume,
          &record.destinationIdentity.inside})
        *text = in.text();
    const std::uint64_t files = in.number(4);
    // The count comes from the file: testing good() ends the loop at the first read past the end,
    // however large the count. The half-filled entry this leaves is dropped with the piece below.
    for (std::uint64_t i = 0; i < files && in.good(); ++i) {
        RecordedFile file;
        file.programPath = in.text();
        file.sourceHost = in.text();
        file.targetHost = in.text();
        file.size = in.number(8);
        file.modifiedNs = in.signedNumber();
        file.sha256 = in.text();
        file.targetIdentity.volume = in.text();
        file.targetIdentity.inside = in.text();
        record.files.push_back(std::move(file));
    }
    if (!in.whole())
        return std::nullopt;
    return piece;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The pending file opened and locked against every other run's append and import. A file
// another run removed between the open and the lock is opened again: what is written goes to
// the file that is there, never to one nobody will read.
class LockedPendingFile {
public:
    LockedPendingFile(const std::string& path, int flags)
    {
        for (;;) {
            // Close-on-exec matters for the lock too: flock belongs to the open file, so a program
            // started meanwhile would otherwise inherit it and keep it held.
            fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                error_ = errno;
                return;
            }
            if (::flock(fd_, LOCK_EX) != 0) {
                error_ = errno;
                return;
            }
            // Device and inode tell whether the path still names the file that was locked. While
            // this run waited for the lock, an import may have unlinked it.
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd_, &opened) == 0 && ::stat(path.c_str(), &named) == 0
                && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
                return;
            ::close(fd_);
            fd_ = -1;
            // Without O_CREAT the removed file is simply gone, and its pieces with it to the
            // import that held the lock. With O_CREAT the loop goes round and makes or opens the
            // file now under that name.
            if ((flags & O_CREAT) == 0) {
                error_ = ENOENT;
                return;
            }
        }
    }
    ~LockedPendingFile()
    {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    LockedPendingFile(const LockedPendingFile&) = delete;
    LockedPendingFile& operator=(const LockedPendingFile&) = delete;

    int fd() const { return fd_; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// write may take fewer bytes than offered, so the rest is offered again until none is left.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::optional<std::string> readAll(int fd)
{
    std::string bytes;
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.append(block, static_cast<std::size_t>(got));
    }
}

} // namespace

std::string pendingPathOf(const std::string& historyPath)
{
    return historyPath + ".pending";
}

std::string encodePendingPiece(const PendingTransfer& piece)
{
    const TransferRecord& record = piece.record;
    std::string body;
    putNumber(body, 1, 1);
    putText(body, piece.runKey);
    // Signed values go out as their 64-bit pattern and return through signedNumber: -1 is eight FF
    // bytes.
    putNumber(body, static_cast<std::uint64_t>(record.id), 8);
    putNumber(body, static_cast<std::uint64_t>(piece.firstPosition), 8);
    putNumber(body, static_cast<std::uint64_t>(record.timeMs), 8);
    for (const std::string* text :
         {&record.user, &record.machine, &record.command, &record.invocation, &record.listProgram,
          &record.listHost, &record.listSha256, &record.destinationProgram, &record.destinationHost,
          &record.destinationSha256, &record.destinationIdentity.volume,
          &record.destinationIdentity.inside})
        putText(body, *text);
    putNumber(body, record.files.size(), 4);
    for (const RecordedFile& file : record.files) {
        putText(body, file.programPath);
        putText(body, file.sourceHost);
        putText(body, file.targetHost);
        putNumber(body, file.size, 8);
        putNumber(body, static_cast<std::uint64_t>(file.modifiedNs), 8);
        putText(body, file.sha256);
        putText(body, file.targetIdentity.volume);
        putText(body, file.targetIdentity.inside);
    }
    // The length and the check cover the body alone. A body of 100 bytes makes a piece of 4 + 4 +
    // 100 + 8 = 116.
    std::string framed(kMagic);
    putNumber(framed, body.size(), 4);
    framed += body;
    framed += checkOf(body);
    return framed;
}

std::vector<PendingTransfer> decodePendingPieces(std::string_view bytes)
{
    std::vector<PendingTransfer> pieces;
    std::size_t at = 0;
    while ((at = bytes.find(kMagic, at)) != std::string_view::npos) {
        // A later mark would have even less room after it, so a header that does not fit ends the
        // search.
        const std::size_t headerEnd = at + kMagic.size() + 4;
        if (headerEnd > bytes.size())
            break;
        BodyReader length(bytes.substr(at + kMagic.size(), 4));
        const auto size = static_cast<std::uint32_t>(length.number(4));
        if (size <= kLargestBody && bytes.size() - headerEnd >= size + kCheckBytes) {
            const std::string_view body = bytes.substr(headerEnd, size);
            // The mark may also turn up inside a text, so it proves nothing until the check
            // agrees.
            if (bytes.substr(headerEnd + size, kCheckBytes) == checkOf(body)) {
                if (std::optional<PendingTransfer> piece = decodeBody(body)) {
                    pieces.push_back(std::move(*piece));
                    // Jumps over the whole piece, so that a mark inside its texts is not tried as
                    // a start. With a 100-byte body at 0, the search goes on at 116.
                    at = headerEnd + size + kCheckBytes;
                    continue;
                }
            }
        }
        ++at; // a damaged piece: look for the next one
    }
    return pieces;
}

int appendPendingPiece(const std::string& historyPath, const PendingTransfer& piece)
{
    // No place for the history is no place for its pending file either.
    if (historyPath.empty())
        return ENOENT;
    PosixSystemCalls sys;
    if (const int error = makeFolderAndParents(sys, folderOf(historyPath), 0700))
        return error;
    // The lock is held until the function returns, after the sync, so an import cannot read a
    // piece half written.
    LockedPendingFile file(pendingPathOf(historyPath), O_WRONLY | O_APPEND | O_CREAT);
    if (file.fd() < 0)
        return file.error();
    // A write that fails midway leaves a torn piece behind; decoding steps over it to the pieces
    // appended later.
    if (const int error = writeAll(file.fd(), encodePendingPiece(piece)))
        return error;
    return ::fsync(file.fd()) == 0 ? 0 : errno;
}

std::size_t countPendingRecords(const std::string& historyPath)
{
    if (historyPath.empty())
        return 0;
    // Read without the lock, so counting never waits for another run. A piece being written at
    // that moment fails its length or check and is not counted.
    const int fd = ::open(pendingPathOf(historyPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const std::optional<std::string> bytes = readAll(fd);
    ::close(fd);
    if (!bytes)
        return 0;
    // Several pieces may belong to one run: keys A, A and B count as 2.
    std::set<std::string> runs;
    for (const PendingTransfer& piece : decodePendingPieces(*bytes))
        runs.insert(piece.runKey);
    return runs.size();
}

std::size_t importPendingRecords(TransferHistory& history, const std::string& historyPath)
{
    if (historyPath.empty())
        return 0;
    const std::string path = pendingPathOf(historyPath);
    LockedPendingFile file(path, O_RDONLY);
    if (file.fd() < 0)
        return 0; // none, or another run has just added it
    const std::optional<std::string> bytes = readAll(file.fd());
    if (!bytes)
        throw HistoryError(0, path + ": " + systemReasonText(errno));
    const std::vector<PendingTransfer> pieces = decodePendingPieces(*bytes);
    // Must come before the removal: if this throws, the file stays for the next import.
    history.addPending(pieces);
    // Removed while it is still locked: a run waiting to append then finds it gone and starts
    // a new one. Were the run killed between the commit and this, the next import would add
    // the same pieces again, which adds nothing.
    ::unlink(path.c_str());
    std::set<std::string> runs;
    for (const PendingTransfer& piece : pieces)
        runs.insert(piece.runKey);
    return runs.size();
}

} // namespace vorpel
