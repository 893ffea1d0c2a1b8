#pragma once
// The SHA-256 of what a join writes, taken as the texts pass to the output: one digest of the
// bytes each file added and one of the whole output. The output's digest is computed on a
// thread of its own, so a join costs one hash, not two.
#include "system/JoinFiles.h"
#include "system/Sha256.h"
#include "system/TransferRecording.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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
    void appendFile(const std::string& programPath, const std::function<void(JoinSink&)>& append);
    // The files appended so far, with their digests.
    const std::vector<JoinedFile>& files() const { return files_; }
    // The digest of everything appended; waits for the output's hash to catch up. Called once,
    // when the join has ended.
    std::string outputSha256();

    void append(std::string text) override;
    void appendUnchanged(UnchangedPiece piece) override;
    // The pieces' bytes are needed for the digests: the reader hands them on. An output that
    // copies from the input still gets the pieces as places only, so that it lets the reader
    // run ahead; their bytes go to the output's digest instead, and back to the reader's pool.
    bool copiesFromInput() const override { return false; }
    std::string recycledBuffer() override { return output_.recycledBuffer(); }
    std::string recycledPiece(std::size_t size) override { return output_.recycledPiece(size); }
    void recycle(std::string storage) override { output_.recycle(std::move(storage)); }

private:
    // The file's digest takes bytes; the output's digest takes them too, from a copy.
    void hash(const std::string& bytes);
    void hashFile(const std::string& bytes);
    void queueForOutput(std::string bytes);
    void hashOutput();

    JoinSink& output_;
    const FileNamespace& files_namespace_;
    std::vector<JoinedFile> files_;
    Sha256 fileHash_;
    std::uint64_t fileBytes_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_; // copies of the texts, for the output's digest
    bool stopping_ = false;
    bool finishRequested_ = false;
    bool finished_ = false;
    std::string outputDigest_;
    std::thread outputThread_;
};

} // namespace vorpel
