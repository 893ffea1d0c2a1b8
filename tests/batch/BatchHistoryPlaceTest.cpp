// Where the transfer history is, and the times its filters take: what verify and history say
// when they cannot find it (a cron job: no HOME, no XDG_STATE_HOME), and the days they refuse.
#include "batch/BatchHistory.h"
#include "tests/batch/BatchFixture.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;

namespace vorpel::test {
namespace {

// exitCode stays -1 when a pipe or the spawn failed, or when a signal ended the child, so such a
// run matches none of the exit codes the tests expect.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Stops at end of file or at a read error, returning what came until then.
std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// The real vorpel-batch with this environment but HOME and XDG_STATE_HOME, as cron starts it.
ProcessResult runWithoutHome(const std::vector<std::string>& args)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "HOME=/root" is left out, "OLDHOME=/root" is kept.
        if (text.rfind("HOME=", 0) != 0 && text.rfind("XDG_STATE_HOME=", 0) != 0)
            environment.push_back(text);
    }
    std::vector<std::string> words = {VORPEL_BATCH_EXECUTABLE};
    words.insert(words.end(), args.begin(), args.end());
    // argv and envp point into the strings of words and environment, so neither vector may change
    // from here until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    ProcessResult result;
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order: the pipes must become its standard output and
    // error before their original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (int fd : {out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    // The parent's write ends have to be closed before the reads: while one is open, readAll never
    // meets end of file and the test hangs.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // Both outputs are small: standard output is read to its end, then standard error.
    result.out = readAll(out[0]);
    result.err = readAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    // Without a child the reads above end at once with empty text. Returning here also keeps
    // waitpid from being called with -1, which would wait for any child of the test.
    if (spawned != 0)
        return result;
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class BatchHistoryPlaceTest : public BatchTest {};

// Starts the built program instead of calling run(), whose history place is given by the fixture
// and so is never looked for in the environment.
TEST_F(BatchHistoryPlaceTest, withoutHomeOrStateFolder_verifyAndHistorySaySoAndFail)
{
    // The two files differ on purpose: a verify that went on to compare them without a history
    // would have a difference to report, which the check for 違う would catch.
    write("c/O1000.NC", "%\n");
    write("d/O1000.NC", "%\nM30\n");
    const std::string list = writeList("c/JOB.LST", {"FILE=" + host("c/O1000.NC")});
    const std::string settings = host("prog/vorpel.INI");
    const std::string place =
        "転送履歴の場所が分かりません（HOME も XDG_STATE_HOME も有りません）。";
    struct Case {
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {{"verify", list, host("d"), "--settings", settings}},
        {{"history"}},
        {{"history", "--file", "O1000.NC"}},
    };
    for (const Case& c : cases) {
        ProcessResult plain = runWithoutHome(c.args);
        EXPECT_EQ(plain.exitCode, 1) << c.args.front();
        EXPECT_NE(plain.err.find(place), std::string::npos) << plain.err;
        EXPECT_EQ(plain.out.find("違う"), std::string::npos) << plain.out;

        std::vector<std::string> jsonArgs = c.args;
        jsonArgs.push_back("--json");
        ProcessResult json = runWithoutHome(jsonArgs);
        EXPECT_EQ(json.exitCode, 1) << c.args.front();
        // The closing quote is part of the text sought, so the JSON error must be the message and
        // nothing after it.
        EXPECT_NE(json.out.find("\"error\":\"" + place + "\""), std::string::npos) << json.out;
        EXPECT_NE(json.out.find("\"exitCode\":1"), std::string::npos) << json.out;
        EXPECT_NE(json.out.find("\"command\":\"" + c.args.front() + "\""), std::string::npos)
            << json.out;
    }
}

TEST_F(BatchHistoryPlaceTest, daysTheCalendarLacks_areUsageErrorsNamingTheValue)
{
    struct Case {
        std::vector<std::string> args;
        std::string said; // "" when the time is taken
    };
    // Two refusals are told apart: month 13 cannot be read as a time, while day 0 or day 31 of a
    // 30-day month is a date that does not exist. For 29 February, 2028 (divisible by 4) and 2000
    // (by 400) have the day; 2026 and 2100 (by 100 but not 400) do not.
    const std::vector<Case> cases = {
        {{"history", "--since", "2026-02-31"}, "--since の日付が有りません: 2026-02-31"},
        {{"history", "--until=2026-04-31"}, "--until の日付が有りません: 2026-04-31"},
        {{"history", "--since", "2026-02-29 10:00"},
         "--since の日付が有りません: 2026-02-29 10:00"},
        {{"history", "--since", "2100-02-29"}, "--since の日付が有りません: 2100-02-29"},
        {{"history", "--until", "2026-13-01"}, "--until の日時が読めません: 2026-13-01"},
        {{"history", "--since", "2026-02-00"}, "--since の日付が有りません: 2026-02-00"},
        {{"history", "--since", "2028-02-29"}, ""},
        {{"history", "--since", "2000-02-29T23:59"}, ""},
        {{"history", "--until", "2026-12-31"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--json");
        const BatchResult result = run(args);
        // Nothing was transferred in this test, so exit code 0 also means that an empty history is
        // no error.
        if (c.said.empty()) {
            EXPECT_EQ(result.exitCode, 0) << c.args.back() << result.err;
            continue;
        }
        EXPECT_EQ(result.exitCode, 2) << c.args.back();
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // No closing quote here, unlike the test above: the message has to begin with this text
        // but may go on after the value.
        EXPECT_NE(result.out.find("\"error\":\"" + c.said), std::string::npos) << result.out;
    }
}

} // namespace
} // namespace vorpel::test
