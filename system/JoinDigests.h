#pragma once
// The SHA-256 of what a join writes, taken as the texts pass to the output: one digest of the
// bytes each file added and one of the whole output. Each is taken on a thread of its own from
// the same pieces, so the reader goes on to the next piece while both are hashed.
#include "system/HashLane.h"
#include "system/JoinFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace vorpel {

class FileNamespace;

class JoinDigests : public JoinSink {
public:
    JoinDigests(JoinSink& output, const FileNamespace& files);
    ~JoinDigests() override;
    JoinDigests(const JoinDigests&) = delete;
    JoinDigests& operator=(const JoinDigests&) = delete;

    // Appends one file through append (which writes into this sink) and keeps its digest.
    // listedPath: the file as the list spells it, or empty.
    void appendFile(const std::string& programPath, const std::string& listedPath,
                    const std::function<void(JoinSink&)>& append);
    // The files appended so far, with their digests; waits for their hashes to catch up.
    const std::vector<JoinedFile>& files();
    // The digest of everything appended; waits for the output's hash to catch up. Called once,
    // when the join has ended.
    std::string outputSha256();

    void append(std::string text) override;
    void appendUnchanged(UnchangedPiece piece) override;
    // The pieces' bytes are needed for the digests: the reader hands them on, and the output
    // writes those same bytes (never a second read of the input).
    bool copiesFromInput() const override { return false; }
    std::string recycledBuffer() override { return output_.recycledBuffer(); }
    std::string recycledPiece(std::size_t size) override { return output_.recycledPiece(size); }
    void recycle(std::string storage) override { output_.recycle(std::move(storage)); }

private:
    void hash(HashLane::Piece piece);

    JoinSink& output_;
    const FileNamespace& files_namespace_;
    std::vector<JoinedFile> files_;
    std::uint64_t fileBytes_ = 0;
    // Destroyed first: their threads stop while the output that takes pieces back still stands.
    HashLane fileLane_;
    HashLane outputLane_;
};

} // namespace vorpel
