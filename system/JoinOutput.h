#pragma once
// The join's output file: created empty (an existing file is emptied and written in place, through
// openForOverwrite), then each file's text appended in order. The texts are stored by a thread of
// its own, so that the next file is read and checked while the one before is being written.
// Whatever has been appended stays when a later step fails.
#include "system/File.h"
#include "system/JoinFiles.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vorpel {

class JoinOutput : public JoinSink {
public:
    // Creates or truncates hostPath. Throws FileError::cannotWrite(programPath, errno).
    JoinOutput(SystemCalls& sys, const std::string& hostPath, std::string programPath);
    // Writes into a file the caller has opened and closes itself: the temporary file of a
    // replacement, for a join that must leave no partial output.
    JoinOutput(File& target, std::string programPath);
    // Writes what was appended, then closes the file; a failure here is not reported.
    ~JoinOutput() override;
    JoinOutput(const JoinOutput&) = delete;
    JoinOutput& operator=(const JoinOutput&) = delete;

    // Queues text to be written after everything appended before; waits while one text is
    // still queued. Throws FileError::cannotWrite when an earlier write has failed: nothing is
    // written after a failure.
    void append(std::string text) override;
    // Queued like append; the writer copies the piece from its input inside the kernel and
    // writes from piece.bytes only what the kernel declines (another file system, an output
    // that is no regular file) or no longer finds in the input (a file cut short meanwhile).
    void appendUnchanged(UnchangedPiece piece) override;
    // The storage of a text already written, for reading the next file into (empty, its
    // capacity kept), or a new string when none is free.
    std::string recycledBuffer() override;
    std::string recycledPiece(std::size_t size) override;
    void recycle(std::string storage) override;
    // Waits until everything is written and closes the file (one it opened itself). Throws
    // FileError::cannotWrite for a failed write or a failed close (data not stored).
    void close();

private:
    void startWriter();
    void enqueue(UnchangedPiece item);
    void writeQueued();
    int copyInKernel(const UnchangedPiece& piece);
    // Waits for the writer to finish what is queued, and stops it.
    void stopWriter();

    std::string programPath_;
    File ownFile_;
    File& file_; // ownFile_, or the caller's

    bool storeAsWritten_ = false;
    std::uint64_t written_ = 0; // by the writer thread only
    bool kernelCopies_ = true;  // by the writer thread only, once started

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<UnchangedPiece> queued_; // input empty: a text to write
    bool stopping_ = false;
    int error_ = 0;
    // Storage of texts already written. A join passes the same few pieces round between the
    // reading and the writing thread: new storage would cost the system a fault per page.
    std::vector<std::string> spares_;
    std::thread writer_;
};

} // namespace vorpel
