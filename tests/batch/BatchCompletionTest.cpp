// The bash completion of vorpel-batch, run in a real bash with the bash-completion library, as
// a terminal completes a line typed up to its end.
#include "batch/BatchOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vorpel::test {
namespace {

constexpr char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

// The words bash splits the line into ("=" is a word of its own, as COMP_WORDBREAKS has it), the
// completion function run on the last one, and its answers sorted, each followed by a blank.
constexpr char kCompleteLine[] = R"(
source /usr/share/bash-completion/bash_completion
source "$1"
COMP_LINE="$2"; COMP_POINT=${#COMP_LINE}
read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
[[ $COMP_LINE == *" " || $COMP_LINE == *= ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_vorpel_batch vorpel-batch "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
)";

// What bash printed for the line; the arguments reach it as a list, never through a shell line.
std::string completions(const std::string& line)
{
    int out[2];
    if (::pipe(out) != 0)
        return "(no pipe)";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<std::string> words = {"bash", "-c", kCompleteLine, "_", VORPEL_BATCH_COMPLETION,
                                      line};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "bash", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[512];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    if (spawned != 0)
        return "(bash did not start)";
    int status = 0;
    ::waitpid(child, &status, 0);
    return output;
}

TEST(BatchCompletion, optionsAndTheValuesOfEmptyAreOffered)
{
    if (!std::filesystem::exists(kBashCompletion))
        GTEST_SKIP() << "bash-completion is not installed (scripts/deps.sh installs it)";
    struct Case {
        std::string line;
        std::string offered;
    };
    const std::vector<Case> cases = {
        {"vorpel-batch c", "check copy "},
        {"vorpel-batch join a.lst o.nc --e", "--empty= "},
        {"vorpel-batch join a.lst o.nc --empty=", "read skip "},
        {"vorpel-batch join a.lst o.nc --empty=r", "read "},
        {"vorpel-batch --settings=v.INI join --empty=s", "skip "},
        {"vorpel-batch check --q", "--quiet "},
        {"vorpel-batch copy --q", " "}, // --quiet is check's alone
        {"vorpel-batch copy --m", "--mkdir "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completions(c.line), c.offered) << c.line;
}

// Sorted, each followed by a blank: the form completions() answers in.
std::string offeredForm(std::vector<std::string> words)
{
    std::sort(words.begin(), words.end());
    std::string text;
    for (const std::string& word : words)
        text += word + " ";
    return text;
}

TEST(BatchCompletion, offersTheCommandsAndOptionsOfTheParsersTable)
{
    if (!std::filesystem::exists(kBashCompletion))
        GTEST_SKIP() << "bash-completion is not installed (scripts/deps.sh installs it)";
    std::vector<std::string> names;
    for (const BatchCommandEntry& entry : batchCommands()) {
        names.emplace_back(entry.name);
        std::vector<std::string> options = {"--json", "--settings", "--help", "--version"};
        options.insert(options.end(), entry.options.begin(), entry.options.end());
        const std::string line = "vorpel-batch " + std::string(entry.name) + " --";
        EXPECT_EQ(completions(line), offeredForm(options)) << line;
    }
    EXPECT_EQ(completions("vorpel-batch "), offeredForm(names));
}

} // namespace
} // namespace vorpel::test
