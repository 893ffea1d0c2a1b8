#pragma once
// The join's output file: created empty (an existing file is emptied and written in place, through
// openForOverwrite), then each file's text appended in order. The texts are stored by a thread of
// its own, so that the next file is read and checked while the one before is being written.
// Whatever has been appended stays when a later step fails.
#include "core/FileError.h"
#include "system/File.h"
#include "system/JoinFiles.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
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

    // Queues text to be written after everything appended before; waits while a text is still
    // queued. Throws the failure of an earlier write (FileError::cannotWrite) or of an input
    // (FileError::cannotOpen): nothing is written after a failure.
    void append(std::string text) override;
    // Queued like append. Into a regular file the writer copies the piece from its input, inside
    // the kernel, and reads from the input again what the kernel declines (another file system,
    // an old kernel). An input that no longer holds the piece (cut short since it was read) is
    // a failure of that input: its bytes are nowhere else. Into anything else (a pipe, a
    // device) piece.bytes are written, and piece.shared, when set, into any output.
    void appendUnchanged(UnchangedPiece piece) override;
    bool copiesFromInput() const override { return copiesFromInput_; }
    // The storage of a text already written, for reading the next file into (empty, its
    // capacity kept), or a new string when none is free.
    std::string recycledBuffer() override;
    std::string recycledPiece(std::size_t size) override;
    void recycle(std::string storage) override;
    // Waits until everything is written and closes the file (one it opened itself). Throws
    // FileError::cannotWrite for a failed write or a failed close (data not stored), or the
    // failure of an input.
    void close();

private:
    void startWriter();
    void enqueue(UnchangedPiece item);
    void writeQueued();
    // Writes the piece from its input: 0, or the errno of a failed write; sets inputFailure
    // when the input could not be read.
    int copyFromInput(const UnchangedPiece& piece, std::optional<FileError>& inputFailure);
    void throwIfFailed() const;
    // Waits for the writer to finish what is queued, and stops it.
    void stopWriter();

    std::string programPath_;
    File ownFile_;
    File& file_; // ownFile_, or the caller's

    bool storeAsWritten_ = false;
    std::uint64_t written_ = 0;    // by the writer thread only
    bool kernelCopies_ = true;     // by the writer thread only, once started
    bool copiesFromInput_ = false; // set before the writer starts, then only read
    std::string readBack_;         // by the writer thread only: what the kernel declined

    std::mutex mutex_;
    std::condition_variable changed_;
    // Texts and pieces to write, oldest first (input empty: a text to write). A piece that is
    // only a place in its input costs nothing to hold, so the reader may run well ahead; a
    // text holds its bytes, so at most one waits.
    static constexpr std::size_t kMostQueued = 64;
    std::deque<UnchangedPiece> queued_;
    bool textQueued_ = false;
    bool stopping_ = false;
    std::optional<FileError> failure_; // the first failure, of the output or of an input
    // Storage of texts already written. A join passes the same few pieces round between the
    // reading and the writing thread: new storage would cost the system a fault per page.
    std::vector<std::string> spares_;
    std::thread writer_;
};

} // namespace vorpel
