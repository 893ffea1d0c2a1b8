#include "system/JoinFiles.h"

#include "core/FileError.h"
#include "core/JoinRules.h"
#include "core/JoinText.h"
#include "core/PlainText.h"
#include "system/FileIdentity.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

namespace vorpel {

namespace {

// A few pieces are all a join holds at once.
constexpr std::size_t kPiece = kJoinPiece;

// Converted text collected and handed to the output in pieces of about kPiece, in storage the
// output has already written.
class PieceWriter {
public:
    explicit PieceWriter(JoinSink& output) : output_(output) {}
    ~PieceWriter() { output_.recycle(std::move(out_)); }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    std::string& out()
    {
        // Storage is taken only once a piece needs converting: most files never do.
        if (!holding_) {
            out_ = output_.recycledBuffer();
            out_.reserve(JoinSink::convertedRoom(kPiece));
            holding_ = true;
        }
        return out_;
    }
    // Room for size more bytes without growing the storage (size at most
    // convertedRoom(kPiece)): what is collected goes to the output first when it would not fit.
    void makeRoom(std::size_t size)
    {
        if (holding_ && out_.size() + size > out_.capacity())
            flush();
    }
    void flushIfFull()
    {
        if (out_.size() >= kPiece)
            flush();
    }
    // The end of the file's text (a held CR, the last line's end), then everything to the
    // output. A few bytes of end alone go out as they are: storage for converted text would
    // come back holding them, to be filled with zeros when it is next made a piece.
    void finishText(CrLfText& text)
    {
        std::string end;
        text.finish(end);
        text.endLastLine(end);
        if (holding_) {
            out_.append(end);
            flush();
        } else if (!end.empty()) {
            output_.append(std::move(end));
        }
    }
    void flush()
    {
        if (out_.empty())
            return;
        output_.append(std::move(out_));
        out_ = std::string();
        holding_ = false;
    }

private:
    JoinSink& output_;
    std::string out_;
    bool holding_ = false;
};

// A file saved while it was read gave part of its old text and part of its new: the join that
// took it is not the file as it is, nor as it was.
void throwIfChanged(const PieceReader& reader, std::string_view programPath)
{
    if (!reader.unchanged())
        throw FileError::changedWhileRead(std::string(programPath));
}

} // namespace

void appendJoinText(JoinSink& output, const FileNamespace& files, std::string_view programPath,
                    const std::function<bool()>& readAnyway)
{
    const std::optional<std::string> hostPath = files.resolve(programPath);
    if (!hostPath)
        throw FileError::cannotOpen(std::string(programPath), ENOENT);
    PieceWriter writer(output);
    CrLfText text;
    std::string piece;
    const bool fromInput = output.copiesFromInput();
    {
        PieceReader reader(files.system(), *hostPath, std::string(programPath));
        // What is left of a small file is read into a piece of about its size (one more byte
        // finds its end): a megabyte the process has never used costs a page fault per 4 KiB
        // before a byte is read. A file that grows meanwhile is still read to its end.
        const auto pieceFrom = [&](std::uint64_t offset) {
            const std::uint64_t size = reader.sizeWhenOpened();
            const std::uint64_t left = size > offset ? size - offset : 0;
            constexpr std::uint64_t kSmallest = 64 * 1024;
            return output.recycledPiece(static_cast<std::size_t>(
                std::min<std::uint64_t>(kPiece, std::max(left + 1, kSmallest))));
        };
        piece = pieceFrom(0);
        std::size_t got = reader.read(piece);
        // The usual case: the text up to the first NUL, piece by piece.
        if (got != 0 && piece.front() != '\0') {
            while (got != 0) {
                const std::string_view bytes(piece.data(), got);
                const std::size_t nul = bytes.find('\0');
                const std::string_view textPart = bytes.substr(0, nul);
                std::string edge;
                if (const auto part = text.takeUnchangedPart(textPart, edge)) {
                    // What was converted before it goes first.
                    writer.flush();
                    if (!edge.empty())
                        output.append(std::move(edge));
                    UnchangedPiece unchanged{std::string(), reader.file(),
                                             reader.lastOffset() + part->from, part->size,
                                             std::string(programPath)};
                    if (fromInput) {
                        // The output copies it from the input: the next piece is read into
                        // the same storage.
                        output.appendUnchanged(std::move(unchanged));
                    } else {
                        piece.resize(part->from + part->size);
                        piece.erase(0, part->from);
                        unchanged.bytes = std::move(piece);
                        output.appendUnchanged(std::move(unchanged));
                        piece = pieceFrom(reader.lastOffset() + got);
                    }
                } else {
                    writer.makeRoom(JoinSink::convertedRoom(textPart.size()));
                    text.feed(textPart, writer.out());
                    writer.flushIfFull();
                }
                if (nul != std::string_view::npos)
                    break; // nothing after a NUL is taken
                got = reader.read(piece);
            }
            output.recycle(std::move(piece));
            throwIfChanged(reader, programPath);
            writer.finishText(text);
            return;
        }
    }
    // Empty, or NUL from the first byte.
    if (!readAnyway || !readAnyway())
        return;
    FallbackLines lines([&](std::string_view line) {
        // Each kept line, then CR LF, as the buffer writes a line appended to it.
        text.feed(line, writer.out());
        text.feed("\r\n", writer.out());
        writer.flushIfFull();
    });
    PieceReader reader(files.system(), *hostPath, std::string(programPath));
    for (std::size_t got = reader.read(piece); got != 0; got = reader.read(piece))
        lines.feed(std::string_view(piece.data(), got));
    throwIfChanged(reader, programPath);
    lines.finish();
    writer.finishText(text);
}

bool joinOutputIsInput(const FileNamespace& files, const std::string& outputProgramPath,
                       const std::vector<std::string>& joinList)
{
    if (joinNameClashesByText(outputProgramPath, joinList))
        return true;
    // The output is looked at once, whatever the number of inputs.
    const std::optional<std::string> outputHost = files.hostPathForCreate(outputProgramPath);
    return outputHost && sameFileAsAny(files, *outputHost, joinList);
}

} // namespace vorpel
