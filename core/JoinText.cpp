#include "core/JoinText.h"

#include "core/LineEnds.h"

namespace vorpel {

void CrLfText::feed(std::string_view piece, std::string& out)
{
    if (piece.empty())
        return;
    // What ends up last: a held CR becomes CR LF; otherwise the piece's last byte, an LF for
    // any line end (every one is written as CR LF).
    wroteAny_ = true;
    const char lastByte = piece.back();
    last_ = lastByte == '\r' || lastByte == '\n' ? '\n' : lastByte;
    std::size_t from = 0;
    if (heldCr_) {
        heldCr_ = false;
        out.append("\r\n");
        if (piece.front() == '\n')
            from = 1;
    }
    std::string_view rest = piece.substr(from);
    // A CR ending the piece may be the first half of a CR LF.
    if (!rest.empty() && rest.back() == '\r') {
        heldCr_ = true;
        rest.remove_suffix(1);
    }
    // The usual NC file has CR LF throughout and is taken over as it is.
    if (lineEndsAreAllCrLf(rest)) {
        out.append(rest);
        return;
    }
    const char* const begin = rest.data();
    const char* const end = begin + rest.size();
    const char* run = begin;
    for (const char* p = begin; p != end; ++p) {
        if (*p != '\r' && *p != '\n')
            continue;
        out.append(run, p);
        out.append("\r\n");
        if (*p == '\r' && p + 1 != end && p[1] == '\n')
            ++p;
        run = p + 1;
    }
    out.append(run, end);
}

std::optional<CrLfText::UnchangedPart> CrLfText::takeUnchangedPart(std::string_view piece,
                                                                   std::string& out)
{
    const std::size_t from = heldCr_ && !piece.empty() && piece.front() == '\n' ? 1 : 0;
    const bool endsInCr = piece.size() > from && piece.back() == '\r';
    const std::size_t to = endsInCr ? piece.size() - 1 : piece.size();
    const std::string_view middle = piece.substr(from, to - from);
    // lineEndsAreAllCrLf also refuses a middle that starts with an LF: a lone line end.
    if (middle.empty() || !lineEndsAreAllCrLf(middle))
        return std::nullopt;
    if (heldCr_)
        out.append("\r\n"); // with the LF skipped, or for a lone CR
    heldCr_ = endsInCr;
    wroteAny_ = true;
    last_ = middle.back();
    return UnchangedPart{from, middle.size()};
}

void CrLfText::finish(std::string& out)
{
    if (heldCr_)
        out.append("\r\n");
    if (heldCr_)
        last_ = '\n';
    heldCr_ = false;
}

void CrLfText::endLastLine(std::string& out)
{
    if (wroteAny_ && last_ != '\n') {
        out.append("\r\n");
        last_ = '\n';
    }
}

void FallbackLines::feed(std::string_view bytes)
{
    for (const char c : bytes) {
        if (heldCr_) {
            heldCr_ = false;
            if (c == '\n') {
                take('\n'); // CR LF reads as one LF
                continue;
            }
            take('\r');
        }
        if (c == '\r')
            heldCr_ = true;
        else
            take(c);
    }
}

void FallbackLines::finish()
{
    if (heldCr_)
        take('\r');
    heldCr_ = false;
    if (!piece_.empty())
        endPiece();
}

void FallbackLines::take(char c)
{
    piece_.push_back(c);
    if (c == '\n' || piece_.size() == kPieceLimit)
        endPiece();
}

void FallbackLines::endPiece()
{
    std::string_view line(piece_);
    line = line.substr(0, line.find('\0'));
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty())
        sink_(line);
    piece_.clear();
}

} // namespace vorpel
