/*
 * Gives the batch tests a private file tree with its own drives, home and history, and runs
 * commands against it in the calling process. A run collects the exit code and both output streams
 * in one result; results made in a forked child come back through a pipe.
 */
#include "tests/batch/BatchFixture.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vorpel::test {

std::vector<std::string> BatchResult::outLines() const
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// vorpel.INI lies beside the program path that run() passes, and maps C: and D: to folders of the
// tree. Only the history's path is set; no file is made for it here.
BatchTest::BatchTest()
{
    tree.mkdir("c");
    tree.mkdir("d");
    tree.write("prog/vorpel.INI", "[Drives]\r\nC=" + host("c") + "\r\nD=" + host("d") + "\r\n");
    sys.currentFolderOverride = host("c");
    history = HistoryPlace{host("state/vorpel/history.sqlite3")};
}

BatchResult BatchTest::run(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    BatchEnvironment env{
        sys, host("prog/vorpel-batch"), host("home"), out, err, false, stopSignal, config};
    env.history = history;
    env.outputColumns = outputColumns;
    BatchResult result;
    result.exitCode = runBatch(args, env);
    result.out = out.str();
    result.err = err.str();
    return result;
}

bool BatchTest::exists(const std::string& relative) const
{
    return std::filesystem::exists(tree.root() / relative);
}

std::string BatchTest::writeList(const std::string& relative,
                                 const std::vector<std::string>& lines) const
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    tree.write(relative, bytes);
    return host(relative);
}

ChildRuns runInChild(const std::function<std::vector<BatchResult>()>& inChild)
{
    ChildRuns runs;
    int pipeEnds[2] = {-1, -1};
    if (::pipe(pipeEnds) != 0)
        return runs;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string serialized;
        // Each result is three parts, each ended by a NUL: exit code 1 with output x and no errors
        // is sent as 1, NUL, x, NUL, NUL. The outputs must hold no NUL themselves, or the parts
        // would shift.
        for (const BatchResult& result : inChild())
            serialized +=
                std::to_string(result.exitCode) + '\0' + result.out + '\0' + result.err + '\0';
        for (std::size_t written = 0; written < serialized.size();) {
            const ssize_t n =
                ::write(pipeEnds[1], serialized.data() + written, serialized.size() - written);
            if (n <= 0)
                ::_exit(11);
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string serialized;
    char buffer[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block in
    // write, and a wait placed first would never return.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        serialized.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    // A failed fork, or a child ended by a signal, leaves status as it was and no results.
    if (child == -1 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return runs;
    runs.status = WEXITSTATUS(status);
    std::size_t at = 0;
    auto next = [&] {
        const std::size_t end = serialized.find('\0', at);
        std::string part = serialized.substr(at, end - at);
        at = end + 1;
        return part;
    };
    while (at < serialized.size()) {
        BatchResult result;
        result.exitCode = std::stoi(next());
        result.out = next();
        result.err = next();
        runs.results.push_back(result);
    }
    return runs;
}

// The filter goes into a shell command between single quotes, so it must hold none itself. Each
// call overwrites jq-input.json, and jq's own error messages come back in the text.
std::string jq(const TempTree& tree, const std::string& json, const std::string& filter)
{
    const std::string file = tree.write("jq-input.json", json).string();
    FILE* pipe = ::popen(("jq -r '" + filter + "' '" + file + "' 2>&1").c_str(), "r");
    if (!pipe)
        return "(jq did not start)";
    std::string out;
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    const int status = ::pclose(pipe);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return status == 0 ? out : "(jq failed: " + out + ")";
}

} // namespace vorpel::test
