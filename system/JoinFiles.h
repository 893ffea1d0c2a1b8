#pragma once
// How the join reads each file and hands its text on: the output port (JoinSink), the reading of
// one file in bounded pieces, and the test that the output is not one of the inputs. The join
// itself, for both faces, is joinFiles (system/JoinEngine.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

class File;
class FileNamespace;

// A piece of an input file whose text goes to the output exactly as it was read: input, still
// open, holds it from offset on, size bytes. bytes holds the piece as read, or is empty for a
// sink that copies from the input itself (JoinSink::copiesFromInput).
struct UnchangedPiece {
    std::string bytes;
    std::shared_ptr<File> input;
    std::uint64_t offset = 0;
    std::size_t size = 0;
    std::string inputPath; // the input's program path, for a message about it
    // The bytes as read, shared with the digests when they are taken: a sink that copies from
    // the input writes these instead, so the output holds exactly the bytes that were hashed.
    std::shared_ptr<const std::string> shared{};
};

// One file a join appended, with the digest of the bytes it added to the output (which may
// differ from the file's own bytes: its line ends are made CR LF).
struct JoinedFile {
    std::string programPath; // as looked up
    std::string sourceHost;
    std::uint64_t size = 0; // bytes it added to the output
    std::int64_t modifiedNs = 0;
    std::string sha256;
    // As the list spells it (joinFiles' listedPaths), what the history records; empty: the
    // caller gave no spelling, programPath stands for it.
    std::string listedPath = {};
};

// Where the joined texts go.
class JoinSink {
public:
    virtual ~JoinSink() = default;
    // Adds text after everything appended before.
    virtual void append(std::string text) = 0;
    // Adds a piece that needs no change. Most NC files are CR LF text throughout, so this is
    // nearly all of a join: a sink that writes a file may copy the piece from the input inside
    // the kernel rather than write it back from memory.
    virtual void appendUnchanged(UnchangedPiece piece) { append(std::move(piece.bytes)); }
    // True when appendUnchanged needs only where the piece lies in its input, not its bytes:
    // the reader then reads the next piece into the same storage, which stays in the
    // processor's cache, instead of handing storage after storage to the writer.
    virtual bool copiesFromInput() const { return false; }
    // Storage of a text already written, to read the next file into (empty).
    virtual std::string recycledBuffer() = 0;
    // The same, holding at least size bytes whose values do not matter, to read a piece into
    // (a reader reads into all of it): storage already that large is neither cleared nor
    // shortened. Its room is for the piece converted, every byte a line end that becomes CR LF,
    // so that storage passed round is never grown.
    virtual std::string recycledPiece(std::size_t size)
    {
        std::string piece = recycledBuffer();
        piece.reserve(convertedRoom(size));
        piece.resize(size);
        return piece;
    }
    static constexpr std::size_t convertedRoom(std::size_t size) { return 2 * size + 2; }
    // Storage the caller no longer needs, for the next recycledBuffer or recycledPiece.
    virtual void recycle(std::string storage) { (void)storage; }
};

// The size of the pieces appendJoinText reads and hands on.
inline constexpr std::size_t kJoinPiece = std::size_t{1} << 20;

// One file's text appended to output as the join takes it: the file's text up to its first NUL
// byte, with CR LF line ends and its last line ended (endLastLine). When that leaves nothing (an
// empty file, or a NUL first), readAnyway() decides: true reads the file line by line
// (fallbackTextLines), false adds nothing. The file is read and handed on in pieces of
// kJoinPiece, so a file of any size is joined in bounded memory; a piece whose text needs no
// change goes to the output as an UnchangedPiece. Throws FileError::cannotOpen when the file
// cannot be read.
void appendJoinText(JoinSink& output, const FileNamespace& files, std::string_view programPath,
                    const std::function<bool()>& readAnyway);

// The output would be one of the files to join: the same name in other letter case, or the
// same file reached by another spelling (relative path, symbolic or hard link). Writing it
// would destroy that file before it is read.
bool joinOutputIsInput(const FileNamespace& files, const std::string& outputProgramPath,
                       const std::vector<std::string>& joinList);

} // namespace vorpel
