#pragma once
// A failed file operation as the program reports it: the message template of the system's
// text ("ファイル %s は開けません"), the program path it concerns, and the OS cause.
// Raised by the system services, caught at the boundary of each command and shown in an error
// box by the windows, or on standard error by vorpel-batch.
#include <cerrno>
#include <stdexcept>
#include <string>

namespace vorpel {

class FileError : public std::runtime_error {
public:
    // messageTemplate: UTF-8 text with one "%s" for the path. path: code page 932 bytes.
    FileError(std::string messageTemplate, std::string path, int cause = 0)
        : std::runtime_error(messageTemplate), messageTemplate_(std::move(messageTemplate)),
          path_(std::move(path)), cause_(cause)
    {}

    const std::string& messageTemplate() const { return messageTemplate_; }
    const std::string& path() const { return path_; }
    int cause() const { return cause_; } // errno, 0 when none

    static FileError cannotOpen(std::string path, int cause)
    {
        return FileError("ファイル %s は開けません", std::move(path), cause);
    }
    static FileError cannotWrite(std::string path, int cause)
    {
        return FileError("%s に書き込めません", std::move(path), cause);
    }
    // The file's contents do not fit in the memory the program can have.
    static FileError outOfMemory(std::string path)
    {
        return FileError("メモリが足りないため %s を読み込めません。", std::move(path), ENOMEM);
    }
    bool isOutOfMemory() const { return cause_ == ENOMEM; }
    // A file larger than the program reads of its kind, refused before a byte is read.
    static FileError tooLarge(std::string path, const std::string& limitText)
    {
        return FileError("ファイル %s は大きすぎて開けません（" + limitText + " まで）",
                         std::move(path), EFBIG);
    }
    bool isTooLarge() const { return cause_ == EFBIG; }

private:
    std::string messageTemplate_;
    std::string path_;
    int cause_;
};

} // namespace vorpel
