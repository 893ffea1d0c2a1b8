#pragma once
// The join's output text of one file, produced piece by piece, so that a file of any size is
// joined in bounded memory with exactly the bytes a whole-file read would give. Both rules of
// the output live here: the text written with CR LF line ends, and the line-by-line reading of
// a file that does not read as text.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorpel {

// A text written with every line end (CR LF, a lone LF, a lone CR) as CR LF, nothing added at
// the end. A CR at the end of a piece is held until the next piece, or finish, tells whether an
// LF follows it.
class CrLfText {
public:
    // Appends the piece, converted, to out.
    void feed(std::string_view piece, std::string& out);
    // The part of a piece that the text takes over exactly as it is: piece.substr(from, size).
    struct UnchangedPart {
        std::size_t from = 0;
        std::size_t size = 0;
    };
    // When feed would append all of the piece but its edges exactly as it is (its line ends all
    // CR LF already), takes it as written and returns that part: the caller writes out first,
    // then the part itself. The edges are a line end that the piece before began (a CR held
    // from it, which goes to out as CR LF, taking an LF that starts this piece with it) and a
    // CR ending this piece, which is held for the next. NC files are CR LF throughout, so this
    // takes nearly every piece, wherever the pieces were cut. Otherwise (a lone CR or LF inside,
    // or nothing left between the edges) returns nothing and changes nothing.
    std::optional<UnchangedPart> takeUnchangedPart(std::string_view piece, std::string& out);
    // The end of the text: a CR still held is written.
    void finish(std::string& out);
    // After finish, for a file's text in the join: a last line without a line end is ended
    // with CR LF, as endLastLine does for a text written whole, so that two joined programs
    // never run together on one line.
    void endLastLine(std::string& out);

private:
    bool heldCr_ = false;
    bool wroteAny_ = false;
    char last_ = 0; // the last byte written
};

// The lines kept when a file that does not read as text is read anyway: the file read as text
// (CR LF is one line end) in pieces of at most 499 bytes, each up to and including its LF; each
// piece cut at its first NUL, one final LF dropped, empty pieces dropped. Fed the file's bytes
// piece by piece, it hands each kept line to the callback as soon as it is complete.
class FallbackLines {
public:
    using LineSink = std::function<void(std::string_view line)>;

    explicit FallbackLines(LineSink sink) : sink_(std::move(sink)) {}
    void feed(std::string_view bytes);
    void finish();

    static constexpr std::size_t kPieceLimit = 499;

private:
    void take(char c); // one byte of the text as a text-mode read gives it
    void endPiece();

    LineSink sink_;
    std::string piece_;
    bool heldCr_ = false;
};

} // namespace vorpel
