#pragma once
// vorpel-batch run in the test's process over a temporary tree: drive C: is root/c and D: is
// root/d (through the settings file beside the program, root/prog/vorpel.INI), relative paths
// start in root/c, and standard output and error are captured.
#include "batch/BatchRun.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace vorpel::test {

struct BatchResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Standard output split at line feeds (no empty last line).
    std::vector<std::string> outLines() const;
};

class BatchTest : public ::testing::Test {
protected:
    BatchTest();

    BatchResult run(const std::vector<std::string>& args);

    // root/relative, host path.
    std::string host(const std::string& relative) const
    {
        return (tree.root() / relative).string();
    }
    void write(const std::string& relative, std::string_view bytes) const
    {
        tree.write(relative, bytes);
    }
    std::string read(const std::string& relative) const { return tree.read(relative); }
    bool exists(const std::string& relative) const;
    // A link list of these lines (code page 932 bytes), CR LF after each, at root/relative.
    std::string writeList(const std::string& relative, const std::vector<std::string>& lines) const;

    TempTree tree;
    FaultySystemCalls sys;
    // What the run sees as the stop signal; 0 by default.
    std::function<int()> stopSignal;
    // XDG_CONFIG_HOME and HOME as the run sees them; unset by default.
    ConfigEnvironment config;
    // Standard output's width as the run sees it; none: not a terminal.
    std::function<int()> outputColumns;
    // The transfer history the runs record in: inside the tree.
    std::optional<HistoryPlace> history;
};

// What runs made in a child process of their own (another user, a mount namespace of its own).
struct ChildRuns {
    int status = -1; // the child's exit status; -1 when it could not be started or ended abnormally
    std::vector<BatchResult> results;
};
// Forks; the child calls inChild, which returns its runs' results or ends the child itself with
// _exit (77 by convention: what the test needs cannot be set up here), and hands them back over a
// pipe.
ChildRuns runInChild(const std::function<std::vector<BatchResult>()>& inChild);

// What jq prints for filter over json (its lines joined by "\n", the last without one), the
// JSON written to a file of tree first.
std::string jq(const TempTree& tree, const std::string& json, const std::string& filter);

// "表" in code page 932: its trail byte is 0x5C, a backslash.
inline const std::string kHyou = "\x95\x5c";

} // namespace vorpel::test
