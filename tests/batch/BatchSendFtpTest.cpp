// vorpel-batch send to a real FTP server on 127.0.0.1 with the password read from standard input:
// the program arrives, and the password is found in nothing the run leaves behind or prints.
#include "tests/batch/BatchFixture.h"
#include "tests/support/FtpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BatchSendFtpTest : public BatchTest {
protected:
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

    void writeProfile()
    {
        write("prog/vorpel.INI",
              read("prog/vorpel.INI") + "[Machine.MC3]\r\nChannel=ftp\r\nHost=127.0.0.1\r\nPort="
                  + std::to_string(server.port()) + "\r\nUser=" + server.user()
                  + "\r\nEob=CRLF\r\nTimeout=10\r\n");
        write("c/nc/O1000.NC", "O1000\nG00X0\nM30\n");
        list = writeList("c/job.lst", {"FILE=C:\\NC\\O1000.NC"});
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

} // namespace
} // namespace vorpel::test
