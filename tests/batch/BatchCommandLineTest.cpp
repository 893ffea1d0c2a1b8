/*
 * Checks how parseBatchCommandLine turns the argument words into options or into a usage error. A
 * result holds either the options or an error text, and beside an error also the command, where a
 * known one was named. These tests need no files. The last test runs the whole program for a usage
 * error, --help and --version, and checks which stream each writes to.
 */
#include "batch/BatchOptions.h"
#include "tests/batch/BatchFixture.h"

#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;

TEST(BatchCommandLineTest, optionsAnywhere_areTaken)
{
    // Words that are neither options nor their values are taken in order as command, list and
    // target. --settings uses up the next word, so s.ini does not become the target, while
    // --empty=read carries its value itself.
    const ParsedCommandLine parsed =
        parseBatchCommandLine({"--json", "join", "--empty=read", "job.lst", "--settings", "s.ini",
                               "out.nc", "--replace"});
    // ASSERT ends the test here on a failure, since the next line dereferences the optional.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const BatchOptions& options = *parsed.options;
    EXPECT_EQ(options.command, BatchCommand::Join);
    EXPECT_EQ(options.list, "job.lst");
    EXPECT_EQ(options.target, "out.nc");
    EXPECT_TRUE(options.json);
    EXPECT_TRUE(options.replace);
    EXPECT_EQ(options.emptyText, EmptyTextAnswer::Read);
    EXPECT_EQ(options.settingsFile, "s.ini");

    // After "--" a leading dash no longer marks an option, so both names are taken as they stand.
    const ParsedCommandLine copy =
        parseBatchCommandLine({"copy", "--mkdir", "--", "-job.lst", "--x"});
    ASSERT_TRUE(copy.options) << copy.error;
    EXPECT_TRUE(copy.options->makeFolder);
    EXPECT_EQ(copy.options->list, "-job.lst");
    EXPECT_EQ(copy.options->target, "--x");
    // Without --empty, join skips the empty texts.
    EXPECT_EQ(parseBatchCommandLine({"join", "a", "b"}).options->emptyText, EmptyTextAnswer::Skip);
}

TEST(BatchCommandLineTest, mistakes_areUsageErrors)
{
    // Covers a missing or unknown command, too few or too many names, an empty list name, options
    // that belong to other commands, a bad or absent option value and an unknown option.
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"list", "a"},
        {"check"},
        {"check", "a", "b"},
        {"copy", "a"},
        {"join", "a", "b", "c"},
        {"check", "a", "--replace"},
        {"join", "a", "b", "--mkdir"},
        {"copy", "a", "b", "--empty=read"},
        {"join", "a", "b", "--empty=maybe"},
        {"check", "a", "--settings"},
        {"check", "a", "--verbose"},
        {"check", ""},
        {"copy", "a", "b", "--quiet"}, // check's alone
        {"history", "--quiet"},
    };
    for (const auto& args : mistakes) {
        const ParsedCommandLine parsed = parseBatchCommandLine(args);
        EXPECT_FALSE(parsed.options) << ::testing::PrintToString(args);
        EXPECT_FALSE(parsed.error.empty());
    }
}

TEST(BatchCommandLineTest, aUsageError_namesTheCommandItsWordNamed)
{
    struct Case {
        std::vector<std::string> args;
        // Empty when no known command was named.
        std::optional<BatchCommand> command;
        std::string error;
    };
    // The first mistake supplies the error text, yet the command is still looked for in the words
    // after it: "--bogus history" complains of --bogus and names History. In the third case check
    // is the value of --settings, so the command is copy. An unknown word in the command's place
    // ends the search, which is why "frobnicate check a" names no command.
    const std::vector<Case> cases = {
        {{"verify", "--bogus"}, BatchCommand::Verify, "知らないオプションです: --bogus"},
        {{"--bogus", "history"}, BatchCommand::History, "知らないオプションです: --bogus"},
        {{"--settings", "check", "--bogus", "copy"}, BatchCommand::Copy, "--bogus"},
        {{"history", "--since"}, BatchCommand::History, "--since の後に値を指定して下さい。"},
        {{"verify", "a", "b", "--replace"}, BatchCommand::Verify, "verify は何も書きません"},
        {{"check", "a", "--mkdir"}, BatchCommand::Check, "--mkdir は copy だけのオプションです。"},
        {{"copy", "a", "b", "--since=2026-01-01"},
         BatchCommand::Copy,
         "--since は history だけのオプションです。"},
        {{"join", "a", "b", "--verify"},
         BatchCommand::Join,
         "--verify は copy だけのオプションです。"},
        {{"check", "a", "--replace"},
         BatchCommand::Check,
         "--replace は copy と join と send だけの"},
        {{"send", "a", "MC3", "--machine", "MC3"},
         BatchCommand::Send,
         "--machine は verify だけのオプションです。"},
        {{"receive", "MC3"}, BatchCommand::Receive, "使い方: vorpel-batch receive MACHINE DEST"},
        // An unknown word is no command, and the word after it never runs.
        {{"frobnicate", "check", "a"}, std::nullopt, "知らないコマンドです: frobnicate"},
        {{"--bogus", "frobnicate"}, std::nullopt, "--bogus"},
        {{"--bogus"}, std::nullopt, "--bogus"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parseBatchCommandLine(c.args);
        EXPECT_FALSE(parsed.options) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.command, c.command) << ::testing::PrintToString(c.args);
        // Some cases give only a part of the message, so a substring is compared.
        EXPECT_THAT(parsed.error, HasSubstr(c.error));
    }
}

TEST_F(BatchTest, usageErrorHelpAndVersion_exitCodes)
{
    // A usage error writes to the error stream alone, while help and version write to standard
    // output alone and exit with 0.
    const BatchResult wrong = run({"check"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_THAT(wrong.err, HasSubstr("使い方: vorpel-batch check LIST"));
    EXPECT_TRUE(wrong.out.empty());

    const BatchResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("  --quiet          check: "));
    EXPECT_TRUE(help.err.empty());
    // Where the drive map comes from: the settings file beside the program.
    EXPECT_THAT(help.out, HasSubstr(host("prog/vorpel.INI")));

    const BatchResult version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "vorpel-batch 1.03\n");
    EXPECT_TRUE(version.err.empty());
}

} // namespace
} // namespace vorpel::test
