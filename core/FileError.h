#pragma once
// A failed file operation as the program reports it: what failed (its kind), the message
// template of the system's text ("ファイル %s は開けません"), the program path it concerns, and
// the OS cause.
// Raised by the system services, caught at the boundary of each command and shown in an error
// box by the windows, or on standard error by vorpel-batch.
//
// The kind is set by the factory that makes the error, where the failure is known; it is never
// read back from the cause. The same errno means different things on different sides: EFBIG
// from a write (a 4 GiB file on a FAT32 stick) is a failed write, not a file too large to read.
// The cause only supplies the system's reason text.
#include <cerrno>
#include <stdexcept>
#include <string>

namespace vorpel {

class FileError : public std::runtime_error {
public:
    enum class Kind {
        CannotOpen,  // a file that cannot be opened or read
        CannotWrite, // a file that cannot be created, written or replaced
        OutOfMemory, // the file's contents do not fit in the memory the program can have
        TooLarge,    // larger than the program reads of its kind, refused before a byte is read
        ChangedWhileRead, // saved by someone else while the program read it, and again when read anew
        ChangedSinceChecked, // read again to be sent, no longer what was checked before the send
    };

    Kind kind() const { return kind_; }
    const std::string& messageTemplate() const { return messageTemplate_; }
    const std::string& path() const { return path_; }
    int cause() const { return cause_; } // errno, 0 when none

    static FileError cannotOpen(std::string path, int cause)
    {
        return FileError(Kind::CannotOpen, "ファイル %s は開けません", std::move(path), cause);
    }
    static FileError cannotWrite(std::string path, int cause)
    {
        return FileError(Kind::CannotWrite, "%s に書き込めません", std::move(path), cause);
    }
    static FileError outOfMemory(std::string path)
    {
        return FileError(Kind::OutOfMemory, "メモリが足りないため %s を読み込めません。",
                         std::move(path), ENOMEM);
    }
    static FileError tooLarge(std::string path, const std::string& limitText)
    {
        return FileError(Kind::TooLarge,
                         "ファイル %s は大きすぎて開けません（" + limitText + " まで）",
                         std::move(path), EFBIG);
    }

    static FileError changedWhileRead(std::string path)
    {
        return FileError(Kind::ChangedWhileRead, "ファイル %s は結合中に変更されました。",
                         std::move(path), 0);
    }

    static FileError changedSinceChecked(std::string path)
    {
        return FileError(Kind::ChangedSinceChecked,
                         "ファイル %s は送信前の確認の後で変更されました。", std::move(path), 0);
    }

    bool isOutOfMemory() const { return kind_ == Kind::OutOfMemory; }
    bool isTooLarge() const { return kind_ == Kind::TooLarge; }
    // A file that is not there: a failed open whose cause says so.
    bool isMissing() const { return kind_ == Kind::CannotOpen && cause_ == ENOENT; }

private:
    // messageTemplate: UTF-8 text with one "%s" for the path. path: code page 932 bytes.
    FileError(Kind kind, std::string messageTemplate, std::string path, int cause)
        : std::runtime_error(messageTemplate), kind_(kind),
          messageTemplate_(std::move(messageTemplate)), path_(std::move(path)), cause_(cause)
    {}

    Kind kind_;
    std::string messageTemplate_;
    std::string path_;
    int cause_;
};

} // namespace vorpel
