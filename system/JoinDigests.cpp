#include "system/JoinDigests.h"

#include "system/FileNamespace.h"
#include "system/SystemCalls.h"

namespace vorpel {

JoinDigests::JoinDigests(JoinSink& output, const FileNamespace& files)
    : output_(output), files_namespace_(files)
{}

JoinDigests::~JoinDigests() = default;

void JoinDigests::appendFile(const std::string& programPath, const std::string& listedPath,
                             const std::function<void(JoinSink&)>& append)
{
    fileBytes_ = 0;
    append(*this);
    fileLane_.mark();
    JoinedFile file;
    file.programPath = programPath;
    file.listedPath = listedPath;
    file.size = fileBytes_;
    if (std::optional<std::string> host = files_namespace_.resolve(programPath)) {
        EntryStatus status;
        if (files_namespace_.system().statPath(*host, status) == 0)
            file.modifiedNs = static_cast<std::int64_t>(status.modified.tv_sec) * 1000000000
                + status.modified.tv_nsec;
        file.sourceHost = std::move(*host);
    }
    files_.push_back(std::move(file));
}

const std::vector<JoinedFile>& JoinDigests::files()
{
    const std::vector<std::string> digests = fileLane_.digests();
    for (std::size_t i = 0; i < files_.size() && i < digests.size(); ++i)
        files_[i].sha256 = digests[i];
    return files_;
}

std::string JoinDigests::outputSha256()
{
    outputLane_.mark();
    const std::vector<std::string> digests = outputLane_.digests();
    return digests.empty() ? std::string() : digests.back();
}

void JoinDigests::hash(HashLane::Piece piece)
{
    if (piece->empty())
        return;
    fileBytes_ += piece->size();
    fileLane_.add(piece);
    outputLane_.add(std::move(piece));
}

void JoinDigests::append(std::string text)
{
    // The output needs the text itself: the digests take a copy (only converted text comes
    // this way; most of a join is pieces passed on unchanged).
    hash(std::make_shared<const std::string>(text));
    output_.append(std::move(text));
}

void JoinDigests::appendUnchanged(UnchangedPiece piece)
{
    if (piece.bytes.empty())
        return output_.appendUnchanged(std::move(piece));
    if (!output_.copiesFromInput() || !piece.input) {
        hash(std::make_shared<const std::string>(piece.bytes));
        return output_.appendUnchanged(std::move(piece));
    }
    // The output would copy the piece from its input again inside the kernel: a second read,
    // which would give other bytes than the hashed ones if the input changed meanwhile. So it
    // writes the very bytes the digests take, shared without a copy; once both digests and the
    // output are done with them, the storage goes back to the output's pool, which any thread
    // may fill.
    JoinSink& output = output_;
    auto* bytes = new std::string(std::move(piece.bytes));
    piece.bytes.clear();
    HashLane::Piece shared(bytes, [&output](const std::string* done) {
        output.recycle(std::move(*const_cast<std::string*>(done)));
        delete done;
    });
    hash(shared);
    piece.shared = std::move(shared);
    output_.appendUnchanged(std::move(piece));
}

} // namespace vorpel
