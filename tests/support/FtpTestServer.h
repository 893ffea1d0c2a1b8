#pragma once
// A real FTP server on 127.0.0.1 for one test (or one benchmark): support/ftp_test_server.py,
// run by the system's own python3, serving a temporary folder to one user on a port the system
// chose, and playing the faults a control shows when asked. The destructor stops the server,
// waits for it and removes the folder. No Qt and no GoogleTest: the benchmarks use it too.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vorpel::test {

struct FtpServerOptions {
    std::string user = "machinist";
    std::string password = "s3cret-Pw";
    // RNFR and RNTO answered with 502: a control that cannot rename.
    bool refuseRename = false;
    // Both connections closed once an upload has received this many bytes (the part received
    // stays in the server's folder).
    std::optional<std::uint64_t> dropUploadAfterBytes;
    // An upload is no longer read once it has received this many bytes; both connections stay
    // open: a data connection over which nothing moves.
    std::optional<std::uint64_t> stallUploadAfterBytes;
    // The first byte of every file received is changed right after the upload completes: what
    // is read back is not what was sent.
    bool changeAfterUpload = false;
    // After login, the server answers nothing from the first command of this verb on ("STOR",
    // "NLST", ...; "*" for any command after login): a control that stops answering.
    std::string silentFrom;
    // The drop, the stall and the silence happen once in the server's life unless this is set: the next
    // connection, or the next upload, goes through.
    bool faultEveryTime = false;
    // FTPS (explicit TLS, required on both connections) with a throw-away certificate for
    // 127.0.0.1, made by the fixture with openssl; caFile() names it.
    bool tls = false;
};

class FtpTestServer {
public:
    // Starts the server and waits for its port; throws std::runtime_error (with the server's
    // standard error) when it does not start.
    explicit FtpTestServer(FtpServerOptions options = {});
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    int port() const { return port_; }
    const std::string& user() const { return options_.user; }
    const std::string& password() const { return options_.password; }
    // The folder the user logs in to, as the server's own files.
    const std::filesystem::path& root() const { return root_; }
    // The certificate a client must trust to talk to the server over TLS (empty without TLS).
    std::string caFile() const;
    // The names in the served folder (or one below it), sorted.
    std::vector<std::string> namesIn(const std::string& folder = "") const;
    // A file's bytes in the served folder; none when there is no such file.
    std::optional<std::string> read(const std::string& relative) const;
    void write(const std::string& relative, const std::string& bytes) const;
    // The server's log so far: "CONNECT", "LOGIN user", "LOGIN-FAILED user", "COMMAND VERB",
    // "SILENT VERB", "IGNORED VERB", "DROP bytes", "STALL bytes", "CHANGED name", one a line.
    std::vector<std::string> log() const;
    // How many lines of the log are exactly line.
    int count(const std::string& line) const;

private:
    FtpServerOptions options_;
    std::filesystem::path home_; // the fixture's own folder: root, log, certificate
    std::filesystem::path root_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A netrc file of its own, mode 0600, holding one machine's login, removed at the end.
class TempNetrc {
public:
    TempNetrc(const std::string& host, const std::string& login, const std::string& password);
    ~TempNetrc();
    TempNetrc(const TempNetrc&) = delete;
    TempNetrc& operator=(const TempNetrc&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace vorpel::test
