/*
 * Runs the FTP server script as a child process and gives tests a view of its folder and log. The
 * constructor makes a temporary home, turns the options into command-line arguments, spawns the
 * script, sends the password through a pipe and blocks until a port comes back. After that, parent
 * and child share only files under the home: the served tree, the log and the certificate. The
 * accessors read those files afresh on each call. The home must outlive the child, so both the
 * failed start and the destructor reap the process before removing the folder.
 */
#include "tests/support/FtpTestServer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

#ifndef VORPEL_FTP_TEST_SERVER_SCRIPT
#error "VORPEL_FTP_TEST_SERVER_SCRIPT names support/ftp_test_server.py"
#endif

namespace vorpel::test {

namespace fs = std::filesystem;

namespace {

// The system's own python3, which has pyftpdlib from the distribution; another python3 found
// first on PATH (a version manager's) would not.
constexpr const char* kPython = "/usr/bin/python3";

// Reads in binary, so bytes come back unchanged; a file that cannot be opened gives an empty
// string, not an exception.
std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// mkdtemp replaces the X's inside pattern itself, so the string returned afterwards is the name of
// the folder just created, which only its owner can enter.
fs::path makeHome()
{
    std::string pattern = (fs::temp_directory_path() / "vorpel-ftp-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    return pattern;
}

// The receiver owns what is in here: it closes both descriptors when they are not -1, and reaps
// pid with waitFor.
struct Spawned {
    pid_t pid = -1;
    int toChild = -1;   // the child's standard input, or -1
    int fromChild = -1; // the child's standard output, or -1
};

// Starts args (args[0] an absolute path) with standard error to errorPath; pipes to its standard
// input and from its standard output when asked, else both on /dev/null.
Spawned spawn(std::vector<std::string> args, const fs::path& errorPath, bool pipes)
{
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the child; the dup2 copies made below lack
    // the flag and survive as descriptors 0 and 1. A child that inherited the write end of its own
    // input would never see that input end.
    if (pipes && (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0))
        throw std::system_error(errno, std::generic_category(), "pipe2");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipes) {
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // argv points into the strings of args, which is taken by value to give writable storage that
    // lives until posix_spawn returns. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    Spawned child;
    const int started = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. If it kept output[1] open, reading fromChild would
    // block for good after a child that died without printing anything.
    if (pipes) {
        ::close(input[0]);
        ::close(output[1]);
        child.toChild = input[1];
        child.fromChild = output[0];
    }
    // posix_spawn returns its error number, so started goes into the exception, not errno.
    if (started != 0) {
        if (pipes) {
            ::close(child.toChild);
            ::close(child.fromChild);
        }
        throw std::system_error(started, std::generic_category(), "posix_spawn " + args[0]);
    }
    return child;
}

// Blocks until the process ends, starting again when a signal interrupts the wait. An exit with
// code 1 gives 1; a process killed by a signal gives -1.
int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void makeCertificate(const fs::path& home)
{
    const fs::path errors = home / "openssl.err";
    // The certificate is self-signed, so the same cert.pem serves as the authority a client
    // trusts. The address is also in subjectAltName, where clients look for it when they connect
    // by IP, and -nodes leaves the key without a passphrase that the server would have to be
    // given.
    const Spawned openssl = spawn(
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1", "-keyout",
         (home / "key.pem").string(), "-out", (home / "cert.pem").string()},
        errors, false);
    if (waitFor(openssl.pid) != 0)
        throw std::runtime_error("openssl req failed: " + readWhole(errors));
    // The server reads its certificate and key from one file.
    std::ofstream(home / "server.pem", std::ios::binary)
        << readWhole(home / "cert.pem") << readWhole(home / "key.pem");
}

} // namespace

// The initialisers rely on the declaration order in the class: home_ must exist before root_ is
// derived from it.
FtpTestServer::FtpTestServer(FtpServerOptions options)
    : options_(std::move(options)), home_(makeHome()), root_(home_ / "root")
{
    fs::create_directories(root_);
    std::vector<std::string> args = {kPython,         VORPEL_FTP_TEST_SERVER_SCRIPT,
                                     "--root",        root_.string(),
                                     "--user",        options_.user,
                                     "--log",         (home_ / "server.log").string()};
    if (options_.refuseRename)
        args.emplace_back("--no-rename");
    // The limits are optional values, so a limit of 0 is still passed on as "0"; only an unset one
    // leaves the argument out.
    if (options_.dropUploadAfterBytes) {
        args.emplace_back("--drop-after");
        args.push_back(std::to_string(*options_.dropUploadAfterBytes));
    }
    if (options_.stallUploadAfterBytes) {
        args.emplace_back("--stall-after");
        args.push_back(std::to_string(*options_.stallUploadAfterBytes));
    }
    if (options_.changeAfterUpload)
        args.emplace_back("--change-after-upload");
    if (!options_.silentFrom.empty()) {
        args.emplace_back("--silent-from");
        args.push_back(options_.silentFrom);
    }
    if (options_.faultEveryTime)
        args.emplace_back("--every-time");
    // The certificate must be complete before the server is spawned, since its path is one of the
    // arguments.
    if (options_.tls) {
        makeCertificate(home_);
        args.emplace_back("--cert");
        args.push_back((home_ / "server.pem").string());
    }

    const fs::path errors = home_ / "server.err";
    const Spawned server = spawn(args, errors, true);
    pid_ = server.pid;
    // The password goes over a pipe, never on the server's command line.
    const std::string passwordLine = options_.password + "\n";
    const ssize_t written = ::write(server.toChild, passwordLine.data(), passwordLine.size());
    ::close(server.toChild);
    std::string line;
    char c = 0;
    // Waits for the server's first output line, which holds the port: "2121" gives 2121. A server
    // that exits early closes the pipe, read returns 0, the line stays empty and atoi gives 0,
    // which the check below takes as a failed start.
    while (::read(server.fromChild, &c, 1) == 1 && c != '\n')
        line += c;
    ::close(server.fromChild);
    port_ = std::atoi(line.c_str());
    // The destructor does not run when a constructor throws, so the cleanup is repeated here. The
    // error text is read before remove_all, because its file lies in the folder being removed.
    if (written != static_cast<ssize_t>(passwordLine.size()) || port_ <= 0) {
        ::kill(pid_, SIGTERM);
        waitFor(pid_);
        const std::string why = readWhole(errors);
        fs::remove_all(home_);
        throw std::runtime_error("the FTP test server did not start: " + why);
    }
}

// Waiting before the removal ensures the server no longer writes into the folder. The error_code
// overload keeps a failed removal from throwing out of the destructor.
FtpTestServer::~FtpTestServer()
{
    ::kill(pid_, SIGTERM);
    waitFor(pid_);
    std::error_code ignored;
    fs::remove_all(home_, ignored);
}

std::string FtpTestServer::caFile() const
{
    return options_.tls ? (home_ / "cert.pem").string() : std::string();
}

std::vector<std::string> FtpTestServer::namesIn(const std::string& folder) const
{
    std::vector<std::string> names;
    // Directory iteration has no defined order, hence the sort below. Subfolders are listed by
    // name too, and a folder that does not exist throws.
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> FtpTestServer::read(const std::string& relative) const
{
    // A folder also gives no value, while an empty file gives an empty string, so a test can tell
    // an empty file from a missing one.
    if (!fs::is_regular_file(root_ / relative))
        return std::nullopt;
    return readWhole(root_ / relative);
}

// Creates missing parent folders first and replaces the content of an existing file.
void FtpTestServer::write(const std::string& relative, const std::string& bytes) const
{
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FtpTestServer::log() const
{
    std::vector<std::string> lines;
    std::istringstream in(readWhole(home_ / "server.log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, so "LOGIN user" does not count "LOGIN-FAILED user". The log is read again
// on each call, so a later call can give a higher number.
int FtpTestServer::count(const std::string& line) const
{
    const std::vector<std::string> lines = log();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// mkstemp writes the real name into pattern, which becomes path_, the file the destructor unlinks.
TempNetrc::TempNetrc(const std::string& host, const std::string& login, const std::string& password)
{
    std::string pattern = (fs::temp_directory_path() / "vorpel-netrc-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data()); // mode 0600, as netrc readers expect
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "mkstemp");
    const std::string text = "machine " + host + "\nlogin " + login + "\npassword " + password
        + "\n";
    const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    path_ = pattern;
    if (written != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("netrc not written: " + path_);
}

TempNetrc::~TempNetrc()
{
    ::unlink(path_.c_str());
}

} // namespace vorpel::test
