// vorpel-batch send to a real FTP server on 127.0.0.1 with the password read from standard input:
// the program arrives, and the password is found in nothing the run leaves behind or prints.
#include "tests/batch/BatchFixture.h"
#include "tests/support/FtpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <unistd.h>

namespace vorpel::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BatchSendFtpTest : public BatchTest {
protected:
    explicit BatchSendFtpTest(FtpServerOptions options = {}) : server(std::move(options)) {}

    // The run in a child whose standard input holds typed, as a script pipes a password in.
    BatchResult sendTyping(const std::string& typed)
    {
        const ChildRuns runs = runInChild([&] {
            int pipeEnds[2];
            if (::pipe(pipeEnds) != 0)
                ::_exit(77);
            if (::write(pipeEnds[1], typed.data(), typed.size()) != ssize_t(typed.size()))
                ::_exit(77);
            ::close(pipeEnds[1]);
            ::dup2(pipeEnds[0], STDIN_FILENO);
            return std::vector<BatchResult>{
                run({"send", list, "MC3", "--password-stdin", "--json"})};
        });
        EXPECT_EQ(runs.status, 0);
        return runs.results.empty() ? BatchResult{} : runs.results.front();
    }

    void writeProfile(int timeoutSeconds = 10)
    {
        write("prog/vorpel.INI",
              read("prog/vorpel.INI") + "[Machine.MC3]\r\nChannel=ftp\r\nHost=127.0.0.1\r\nPort="
                  + std::to_string(server.port()) + "\r\nUser=" + server.user()
                  + "\r\nEob=CRLF\r\nTimeout=" + std::to_string(timeoutSeconds) + "\r\n");
        write("c/nc/O1000.NC", "O1000\nG00X0\nM30\n");
        write("c/nc/O2000.NC", "O2000\nM30\n");
        list = writeList("c/job.lst", {"FILE=C:\\NC\\O1000.NC", "FILE=C:\\NC\\O2000.NC"});
    }

    FtpTestServer server;
    std::string list;
};

TEST_F(BatchSendFtpTest, passwordFromStandardInput_logsInAndIsNowhereAfterwards)
{
    writeProfile();
    const BatchResult sent = sendTyping(server.password() + "\n");

    ASSERT_EQ(sent.exitCode, 0) << sent.err << sent.out;
    EXPECT_EQ(server.read("O1000.NC"), "O1000\r\nG00X0\r\nM30\r\n");
    EXPECT_EQ(server.read("O2000.NC"), "O2000\r\nM30\r\n");
    EXPECT_THAT(sent.out + sent.err, Not(HasSubstr(server.password())));
    ASSERT_TRUE(history);
    EXPECT_THAT(fileBytes(history->path), Not(HasSubstr(server.password())));
    EXPECT_THAT(fileBytes(history->path + "-wal"), Not(HasSubstr(server.password())));
}

TEST_F(BatchSendFtpTest, wrongPasswordFromStandardInput_failsTheLoginWithoutSayingIt)
{
    writeProfile();
    const std::string wrong = "n0t-the-Pw";
    const BatchResult sent = sendTyping(wrong + "\n");

    EXPECT_EQ(sent.exitCode, 1) << sent.err << sent.out;
    EXPECT_FALSE(server.read("O1000.NC").has_value());
    EXPECT_THAT(sent.err, HasSubstr(server.user()));
    EXPECT_THAT(sent.out + sent.err, Not(HasSubstr(wrong)));
}

// A control that stops answering once an upload has begun: for this one upload (it answers
// again on the next connection), or for every upload. The run fails each program the control
// did not take within the profile's time-out, says so on standard error and in the report, and
// goes on only where the control answers again; the history holds only what arrived.
struct SilentUploadCase {
    const char* name;
    bool everyUpload;
};

void PrintTo(const SilentUploadCase& c, std::ostream* os)
{
    *os << c.name;
}

class BatchSendSilentControlTest : public BatchSendFtpTest,
                                   public ::testing::WithParamInterface<SilentUploadCase> {
protected:
    BatchSendSilentControlTest() : BatchSendFtpTest(silentOptions()) {}

    static FtpServerOptions silentOptions()
    {
        FtpServerOptions options;
        options.silentFrom = "STOR";
        options.faultEveryTime = GetParam().everyUpload;
        return options;
    }
};

TEST_P(BatchSendSilentControlTest,
       uploadUnanswered_failsThatProgramAsTimedOutAndRecordsOnlyWhatArrived)
{
    writeProfile(1);
    const BatchResult sent = sendTyping(server.password() + "\n");

    EXPECT_EQ(sent.exitCode, 1) << sent.err << sent.out;
    const std::string timedOut = "機械が 1 秒応答しません。";
    EXPECT_THAT(sent.err, HasSubstr("O1000.NC: "));
    EXPECT_THAT(sent.err, HasSubstr(timedOut));
    EXPECT_THAT(server.log(), Contains("SILENT STOR"));
    EXPECT_FALSE(server.read("O1000.NC").has_value());

    const std::string first = jq(tree, sent.out, ".programs[0] | [.target, .state] | join(\" \")");
    EXPECT_EQ(first, "O1000.NC failed");
    EXPECT_THAT(jq(tree, sent.out, ".programs[0].message"), HasSubstr(timedOut));
    EXPECT_EQ(jq(tree, sent.out, ".listedFiles[0].state"), "failed");
    EXPECT_EQ(jq(tree, sent.out, ".failedFiles[0].path"), "C:\\NC\\O1000.NC");

    const BatchResult recorded = run({"history", "--json"});
    EXPECT_THAT(recorded.out, Not(HasSubstr("O1000.NC")));
    if (GetParam().everyUpload) {
        // Nothing arrived: no program is sent, none recorded, and the second one fails alike.
        EXPECT_EQ(jq(tree, sent.out, ".sent"), "0");
        EXPECT_EQ(jq(tree, sent.out, ".programs[1].state"), "failed");
        EXPECT_THAT(sent.err, HasSubstr("O2000.NC: "));
        EXPECT_FALSE(server.read("O2000.NC").has_value());
        EXPECT_EQ(jq(tree, sent.out, ".recorded"), "false");
        EXPECT_THAT(recorded.out, Not(HasSubstr("O2000.NC")));
    } else {
        // The control answers the next connection: the next program arrives and alone is kept.
        EXPECT_EQ(jq(tree, sent.out, ".sent"), "1");
        EXPECT_EQ(jq(tree, sent.out, ".programs[1].state"), "sent");
        EXPECT_EQ(server.read("O2000.NC"), "O2000\r\nM30\r\n");
        EXPECT_EQ(jq(tree, sent.out, ".recorded"), "true");
        EXPECT_THAT(recorded.out, HasSubstr("O2000.NC"));
    }
}

INSTANTIATE_TEST_SUITE_P(Uploads, BatchSendSilentControlTest,
                         ::testing::Values(SilentUploadCase{"once", false},
                                           SilentUploadCase{"everyUpload", true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace vorpel::test
