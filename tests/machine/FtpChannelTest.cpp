/*
 * Runs FtpChannel against a test server on this machine and checks transfers, failures, TLS, netrc
 * logins and odd names. Unless renaming is turned off, an upload travels under a temporary name
 * and gets its real one at the end, so a program's name in the folder stands for a whole program;
 * many tests look at the folder to hold the channel to that. A request returns std::nullopt on
 * success and otherwise an error with a kind and a message. open() may be called first, but put()
 * and get() connect by themselves. The server's log of logins and commands shows what really went
 * over the wire.
 */
#include "machine/FtpChannel.h"

#include "tests/support/FtpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace vorpel {

// A failed request shows its kind and message when a test fails.
void PrintTo(const ChannelError& error, std::ostream* out)
{
    *out << "kind " << static_cast<int>(error.kind) << ": " << error.message;
}

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using test::FtpServerOptions;
using test::FtpTestServer;

// The callback's return value decides whether a transfer goes on; this one lets it run to the end.
const ChannelProgress kGoOn = [](std::uint64_t) { return true; };

// Plain FTP with the remaining settings at their defaults; a test changes just the one it is
// about. The certificate file is given even here, so that a TLS test has only to set tls. The five
// seconds are cut to one where a timeout is expected.
FtpSettings settingsFor(const FtpTestServer& server)
{
    FtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.port();
    settings.user = server.user();
    settings.timeoutSeconds = 5;
    settings.caFile = server.caFile();
    return settings;
}

// The password is kept apart from the settings. The netrc tests leave it empty and give netrcPath
// instead.
ChannelCredentials passwordOf(const FtpTestServer& server)
{
    ChannelCredentials credentials;
    credentials.password = server.password();
    return credentials;
}

// NC-like text with CR LF lines, different for each seed, of about size bytes.
std::string programText(std::size_t size, int seed)
{
    // The seed goes into the O number and the X values, so programs made with different seeds do
    // not compare equal if they get swapped.
    std::string text = "%\r\nO" + std::to_string(1000 + seed) + "\r\n";
    for (int line = 0; text.size() < size; ++line)
        text += "N" + std::to_string(line) + " G01 X" + std::to_string(seed * 7 + line % 97)
            + ".5 Y-3.25 F1200\r\n";
    // The loop stops after the line that passes size. The cut brings the text to exactly size
    // bytes, which the progress tests compare with, and may leave the last line incomplete.
    text.resize(size);
    return text;
}

// Counts logins that succeeded; the server logs a failed one under another word, LOGIN-FAILED.
int loginsOf(const FtpTestServer& server)
{
    return server.count("LOGIN " + server.user());
}

// What the server's folder held each time the upload's progress said part of the bytes had
// gone (and none had the whole).
struct FolderDuringUpload {
    const FtpTestServer& server;
    std::uint64_t size;
    std::vector<std::vector<std::string>> seen;
    std::uint64_t lastReported = 0;

    ChannelProgress progress()
    {
        // Holds a pointer to this object, which must therefore stay in place until the transfer is
        // over. Reports of 0 and of the full size take no listing but still set lastReported, and
        // returning true lets the upload go on.
        return [this](std::uint64_t done) {
            if (done > 0 && done < size)
                seen.push_back(server.namesIn());
            lastReported = done;
            return true;
        };
    }
};

// ---------------------------------------------------------------------------------------------
// Upload, rename, read back, over one connection

class FtpModes : public ::testing::TestWithParam<bool> {};

TEST_P(FtpModes, manyProgramsGoOverOneLogin_andComeBackByteForByte)
{
    const bool passive = GetParam();
    FtpTestServer server;
    FtpSettings settings = settingsFor(server);
    settings.passive = passive;
    FtpChannel channel(settings, passwordOf(server));

    ASSERT_EQ(channel.open(), std::nullopt);
    std::vector<std::string> names;
    // The folder starts empty, so the later listing shows nothing but what this test put there.
    ASSERT_EQ(channel.listNames(names), std::nullopt);
    EXPECT_THAT(names, IsEmpty());

    // An empty program, binary bytes with a lone CR and NUL, and larger programs.
    const std::vector<std::pair<std::string, std::string>> programs = {
        {"O0001", ""},
        {"O0002", std::string("%\rA\0\xff\n%", 8)},
        {"O0003.NC", programText(100 * 1000, 3)},
        {"O0004.NC", programText(1 << 20, 4)},
        {"O0005.NC", programText(5000, 5)},
    };
    // All uploads come before the first download, so one login has to carry a long run of
    // transfers in both directions.
    for (const auto& [name, bytes] : programs)
        ASSERT_EQ(channel.put(name, bytes, kGoOn), std::nullopt) << name;
    for (const auto& [name, bytes] : programs) {
        std::string back;
        ASSERT_EQ(channel.get(name, back, kGoOn), std::nullopt) << name;
        EXPECT_EQ(back, bytes) << name;
        // Looks in the server's folder directly: an upload and a download that changed the bytes
        // in opposite ways would pass the comparison above.
        EXPECT_EQ(server.read(name), bytes) << name;
    }
    ASSERT_EQ(channel.listNames(names), std::nullopt);
    // The order of a listing is up to the server, while ElementsAre compares by position.
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("O0001", "O0002", "O0003.NC", "O0004.NC", "O0005.NC"));
    // No temporary name is left behind.
    EXPECT_THAT(server.namesIn(), ElementsAre("O0001", "O0002", "O0003.NC", "O0004.NC",
                                              "O0005.NC"));
    channel.close();

    // Five uploads, five downloads and two listings share this one connection.
    EXPECT_EQ(server.count("CONNECT"), 1);
    EXPECT_EQ(loginsOf(server), 1);
    const std::vector<std::string> log = server.log();
    // With EPSV the client opens the data connection to the server, with EPRT the server connects
    // back to the client. Each run must use its own mode's command and not fall back to the other.
    if (passive) {
        EXPECT_THAT(log, Contains("COMMAND EPSV"));
        EXPECT_THAT(log, Not(Contains("COMMAND EPRT")));
    } else {
        EXPECT_THAT(log, Contains("COMMAND EPRT"));
        EXPECT_THAT(log, Not(Contains("COMMAND EPSV")));
    }
}

INSTANTIATE_TEST_SUITE_P(PassiveAndActive, FtpModes, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "passive" : "active"; });

TEST(FtpChannelPut, whileUploading_onlyATemporaryNameExists)
{
    FtpTestServer server;
    FtpChannel channel(settingsFor(server), passwordOf(server));
    // 8 MiB, enough for the progress callback to be called part way and not just at the end.
    const std::string bytes = programText(8 << 20, 1);
    FolderDuringUpload during{server, bytes.size(), {}};

    ASSERT_EQ(channel.put("O1000.NC", bytes, during.progress()), std::nullopt);

    // Without a listing taken during the upload, the loop below would check nothing and pass.
    ASSERT_THAT(during.seen, Not(IsEmpty()));
    for (const std::vector<std::string>& names : during.seen) {
        EXPECT_THAT(names, Not(Contains("O1000.NC")));
        // Exactly one name: the upload neither creates the final name early nor spreads over
        // several temporary files.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_THAT(names[0], StartsWith(".vorpel-"));
    }
    EXPECT_EQ(during.lastReported, bytes.size());
    EXPECT_THAT(server.namesIn(), ElementsAre("O1000.NC"));
    EXPECT_EQ(server.read("O1000.NC"), bytes);

    // The download reports its bytes as they come, up to the whole program.
    std::vector<std::uint64_t> reported;
    std::string back;
    ASSERT_EQ(channel.get("O1000.NC", back,
                          [&](std::uint64_t done) {
                              reported.push_back(done);
                              return true;
                          }),
              std::nullopt);
    EXPECT_EQ(back, bytes);
    ASSERT_THAT(reported, Not(IsEmpty()));
    // is_sorted accepts equal neighbours, so the same count may be reported twice, but it must not
    // go back.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), bytes.size());
}

TEST(FtpChannelPut, withRenameOff_uploadsUnderTheNameItself)
{
    FtpTestServer server;
    FtpSettings settings = settingsFor(server);
    settings.rename = false;
    FtpChannel channel(settings, passwordOf(server));
    const std::string bytes = programText(4 << 20, 2);
    FolderDuringUpload during{server, bytes.size(), {}};

    ASSERT_EQ(channel.put("O2000.NC", bytes, during.progress()), std::nullopt);

    ASSERT_THAT(during.seen, Not(IsEmpty()));
    // The price of leaving out the rename: from the first listing on, the real name stands for a
    // program of which just a part has arrived.
    EXPECT_THAT(during.seen.front(), ElementsAre("O2000.NC"));
    EXPECT_EQ(server.read("O2000.NC"), bytes);
    // RNFR is the first half of an FTP rename, so its absence shows that no rename was tried.
    EXPECT_THAT(server.log(), Not(Contains("COMMAND RNFR")));
}

TEST(FtpChannelPut, replacesAProgramAlreadyThere)
{
    FtpTestServer server;
    // The name is already taken when the finished upload is renamed to it; the new program must
    // replace the old one, not be refused or put beside it.
    server.write("O3000", "old program");
    FtpChannel channel(settingsFor(server), passwordOf(server));
    ASSERT_EQ(channel.put("O3000", "new program", kGoOn), std::nullopt);
    EXPECT_EQ(server.read("O3000"), "new program");
    EXPECT_THAT(server.namesIn(), ElementsAre("O3000"));
}

TEST(FtpChannelPut, stoppedByProgress_endsStoppedAndLeavesNothing)
{
    FtpTestServer server;
    FtpChannel channel(settingsFor(server), passwordOf(server));
    const std::string bytes = programText(8 << 20, 3);
    // Returns false once 4 of the 8 MiB have gone, which tells the channel to stop.
    const ChannelProgress stopHalfway = [&](std::uint64_t done) { return done < bytes.size() / 2; };

    const ChannelStatus status = channel.put("O3100.NC", bytes, stopHalfway);

    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, ChannelErrorKind::Stopped);
    // Empty altogether: the partly sent temporary file has been removed as well.
    EXPECT_THAT(server.namesIn(), IsEmpty());
}

TEST(FtpChannelGet, returnsWhatTheControlHolds_notWhatWasSent)
{
    FtpServerOptions options;
    // Makes the server alter the stored program after the upload: its first byte '%' becomes '#'.
    // A get() that answered from what put() had sent would still return '%'.
    options.changeAfterUpload = true;
    FtpTestServer server(options);
    FtpChannel channel(settingsFor(server), passwordOf(server));

    ASSERT_EQ(channel.put("O4000", "%\r\nO4000\r\n%\r\n", kGoOn), std::nullopt);
    std::string back;
    ASSERT_EQ(channel.get("O4000", back, kGoOn), std::nullopt);

    EXPECT_EQ(back, "#\r\nO4000\r\n%\r\n");
}

TEST(FtpChannelGet, missingProgram_isNotFoundAndNamesIt)
{
    FtpTestServer server;
    FtpChannel channel(settingsFor(server), passwordOf(server));
    // Filled beforehand, to show that a failed get() empties the buffer, so a caller cannot take
    // old content for the program.
    std::string back = "stale";

    const ChannelStatus status = channel.get("O4100", back, kGoOn);

    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, ChannelErrorKind::NotFound);
    EXPECT_THAT(status->message, HasSubstr("O4100"));
    EXPECT_THAT(back, IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Controls that fail

TEST(FtpChannelFaults, controlThatCannotRename_failsRefused_andRenameOffThenWorks)
{
    FtpServerOptions options;
    // The upload itself goes through; it is the rename at the end that this server turns down.
    options.refuseRename = true;
    FtpTestServer server(options);
    FtpSettings settings = settingsFor(server);
    {
        FtpChannel channel(settings, passwordOf(server));
        const ChannelStatus status = channel.put("O5000.NC", programText(20000, 5), kGoOn);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->kind, ChannelErrorKind::Refused);
        // The message has to carry the setting that gets round the refusal, the server's reply
        // code and the program's name.
        EXPECT_THAT(status->message, HasSubstr("Rename=0"));
        EXPECT_THAT(status->message, HasSubstr("502"));
        EXPECT_THAT(status->message, HasSubstr("O5000.NC"));
        // The temporary upload was removed again.
        EXPECT_THAT(server.namesIn(), IsEmpty());
    }
    // The same server takes the same program once no rename is asked for.
    settings.rename = false;
    FtpChannel channel(settings, passwordOf(server));
    ASSERT_EQ(channel.put("O5000.NC", programText(20000, 5), kGoOn), std::nullopt);
    EXPECT_EQ(server.read("O5000.NC"), programText(20000, 5));
}

TEST(FtpChannelFaults, connectionDroppedMidProgram_leavesNothingUnderTheName_andReconnects)
{
    FtpServerOptions options;
    // The server cuts the connection after 256 KiB of a 4 MiB program.
    options.dropUploadAfterBytes = 256 * 1024;
    FtpTestServer server(options);
    FtpChannel channel(settingsFor(server), passwordOf(server));
    ASSERT_EQ(channel.open(), std::nullopt);

    const ChannelStatus status = channel.put("O6000.NC", programText(4 << 20, 6), kGoOn);

    ASSERT_TRUE(status);
    // A connection lost in mid-transfer counts as Connect, apart from Refused, where the control
    // answered and said no.
    EXPECT_EQ(status->kind, ChannelErrorKind::Connect);
    EXPECT_THAT(status->message, HasSubstr("O6000.NC"));
    EXPECT_THAT(status->message, HasSubstr("127.0.0.1"));
    // Rules out the real name alone. A part under the temporary name would pass here, unlike in
    // the test where progress stops the upload.
    EXPECT_THAT(server.namesIn(), Not(Contains("O6000.NC")));
    EXPECT_THAT(server.log(), Contains(StartsWith("DROP ")));

    // The control is back: the next open makes a new connection and the run goes on.
    ASSERT_EQ(channel.open(), std::nullopt);
    ASSERT_EQ(channel.put("O6001.NC", "%\r\nO6001\r\n%\r\n", kGoOn), std::nullopt);
    EXPECT_EQ(server.read("O6001.NC"), "%\r\nO6001\r\n%\r\n");
    // One login for the first open() and one for the open() after the drop; the put() that
    // followed used the second.
    EXPECT_EQ(loginsOf(server), 2);
}

TEST(FtpChannelFaults, wrongPassword_failsLogin_andNeverSaysThePassword)
{
    FtpTestServer server;
    ChannelCredentials credentials;
    credentials.password = "Wr0ng-Passw0rd-77";
    FtpChannel channel(settingsFor(server), credentials);

    // The braces build the list first, so both requests have run before the loop body starts. The
    // put() after a failed open() has to fail for the same reason.
    for (const ChannelStatus& status :
         {channel.open(), channel.put("O7000", "%\r\n%\r\n", kGoOn)}) {
        ASSERT_TRUE(status);
        EXPECT_EQ(status->kind, ChannelErrorKind::Login);
        EXPECT_THAT(status->message, HasSubstr("127.0.0.1"));
        // 530 is FTP's reply for a login that was not accepted.
        EXPECT_THAT(status->message, HasSubstr("530"));
        EXPECT_THAT(status->message, HasSubstr(server.user()));
        // The message names the host and the user, but neither the password that was tried nor the
        // right one may appear in it.
        EXPECT_THAT(status->message, Not(HasSubstr("Wr0ng-Passw0rd-77")));
        EXPECT_THAT(status->message, Not(HasSubstr(server.password())));
    }
    EXPECT_THAT(server.namesIn(), IsEmpty());
}

// Pairs the point at which the server falls silent with the request that runs into it.
struct SilentCase {
    const char* verb; // the command from which the server answers nothing
    // Chooses the call made in the test and also serves as the name of the test case.
    const char* operation;
};

class FtpSilentControl : public ::testing::TestWithParam<SilentCase> {};

TEST_P(FtpSilentControl, endsThatRequestAsTimeout_andTheNextOpenGoesOn)
{
    FtpServerOptions options;
    options.silentFrom = GetParam().verb;
    FtpTestServer server(options);
    // Gives the get case a program to ask for, so that silence and not a wrong name ends it.
    server.write("O8000", "held");
    FtpSettings settings = settingsFor(server);
    // Keeps the wait short; the same number must show up in the message as "1 秒".
    settings.timeoutSeconds = 1;
    FtpChannel channel(settings, passwordOf(server));

    const std::string operation = GetParam().operation;
    std::vector<std::string> names;
    std::string back;
    // Exactly one request is made. list, put and get run without an open() before them, so the
    // channel connects and logs in on the way to the silent command.
    const ChannelStatus status = operation == "open" ? channel.open()
        : operation == "list"                        ? channel.listNames(names)
        : operation == "put"                         ? channel.put("O8001", "%\r\n%\r\n", kGoOn)
                                                     : channel.get("O8000", back, kGoOn);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, ChannelErrorKind::Timeout);
    EXPECT_THAT(status->message, HasSubstr("1 秒"));
    EXPECT_THAT(server.namesIn(), Not(Contains("O8001")));

    // The channel is the same one, so it must have given up the silent connection; waiting on it
    // again would time out a second time.
    ASSERT_EQ(channel.open(), std::nullopt);
    ASSERT_EQ(channel.put("O8002", "%\r\nO8002\r\n%\r\n", kGoOn), std::nullopt);
    EXPECT_EQ(server.read("O8002"), "%\r\nO8002\r\n%\r\n");
}

// With "*" not even open() gets an answer. The other verbs let the login through and go silent at
// the listing, the upload or the download.
INSTANTIATE_TEST_SUITE_P(Requests, FtpSilentControl,
                         ::testing::Values(SilentCase{"*", "open"}, SilentCase{"NLST", "list"},
                                           SilentCase{"STOR", "put"},
                                           SilentCase{"RETR", "get"}),
                         [](const auto& test) { return std::string(test.param.operation); });

TEST(FtpChannelFaults, uploadOverWhichNothingMoves_endsAsTimeout_leavingNothingUnderTheName)
{
    FtpServerOptions options;
    // The server stops taking bytes after 64 KiB but keeps the connection up, so there is no error
    // to notice, just the lack of movement.
    options.stallUploadAfterBytes = 64 * 1024;
    FtpTestServer server(options);
    FtpSettings settings = settingsFor(server);
    settings.timeoutSeconds = 1;
    FtpChannel channel(settings, passwordOf(server));
    // More than the two ends' socket buffers hold, so that the sender has to wait.
    const std::string bytes = programText(32 << 20, 9);

    const ChannelStatus status = channel.put("O8500.NC", bytes, kGoOn);

    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, ChannelErrorKind::Timeout);
    // Confirms that the server did stall, so that the timeout has the cause this test is about.
    EXPECT_THAT(server.log(), Contains(StartsWith("STALL ")));
    EXPECT_THAT(server.namesIn(), Not(Contains("O8500.NC")));
}

TEST(FtpChannelFaults, missingFolder_isNotFoundAtOpen)
{
    FtpTestServer server;
    FtpSettings settings = settingsFor(server);
    // Neither level exists on the server. The error must come from open(), before a program is
    // sent anywhere.
    settings.folder = "NO/SUCH";
    FtpChannel channel(settings, passwordOf(server));

    const ChannelStatus status = channel.open();

    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, ChannelErrorKind::NotFound);
    // Matched up to the colon, since the port after it is whatever the test server got.
    EXPECT_THAT(status->message, HasSubstr("ftp://127.0.0.1:"));
}

// ---------------------------------------------------------------------------------------------
// FTPS

TEST(FtpChannelTls, withTheControlsCertificate_sendsAndReadsBackInTls)
{
    FtpServerOptions options;
    // Both ends have to be switched: this makes the server offer TLS, settings.tls makes the
    // channel ask for it.
    options.tls = true;
    FtpTestServer server(options);
    FtpSettings settings = settingsFor(server);
    settings.tls = true;
    FtpChannel channel(settings, passwordOf(server));

    ASSERT_EQ(channel.open(), std::nullopt);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(channel.put("O900" + std::to_string(i), programText(50000, i), kGoOn),
                  std::nullopt);
    std::string back;
    ASSERT_EQ(channel.get("O9002", back, kGoOn), std::nullopt);
    // O9002 was made with seed 2, so a mix-up with the other two uploads would show.
    EXPECT_EQ(back, programText(50000, 2));
    channel.close();
    // AUTH brings TLS to the control connection and PROT sets the protection of the data
    // connections. Both are needed, or the programs would travel in the clear beside an encrypted
    // login.
    EXPECT_THAT(server.log(), Contains("COMMAND AUTH"));
    EXPECT_THAT(server.log(), Contains("COMMAND PROT"));
    EXPECT_EQ(loginsOf(server), 1);
}

TEST(FtpChannelTls, certificateNotTrusted_failsTlsAndSendsNothing)
{
    FtpServerOptions options;
    options.tls = true;
    FtpTestServer server(options);
    FtpSettings settings = settingsFor(server);
    settings.tls = true;
    settings.caFile.clear(); // the system's authorities do not know the throw-away certificate
    FtpChannel channel(settings, passwordOf(server));

    const ChannelStatus status = channel.put("O9100", "%\r\n%\r\n", kGoOn);

    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, ChannelErrorKind::Tls);
    EXPECT_THAT(server.namesIn(), IsEmpty());
    // The certificate is checked in the handshake, ahead of the login, so the password must not
    // have left this side.
    EXPECT_THAT(server.log(), Not(Contains("COMMAND PASS")));
}

TEST(FtpChannelTls, askedOfAControlWithoutTls_failsRatherThanGoOnInTheClear)
{
    // Default options: this server does not offer TLS.
    FtpTestServer server;
    FtpSettings settings = settingsFor(server);
    settings.tls = true;
    FtpChannel channel(settings, passwordOf(server));

    const ChannelStatus status = channel.put("O9200", "%\r\n%\r\n", kGoOn);

    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, ChannelErrorKind::Tls);
    // Going on without TLS would send the password readable, so the channel must give up before
    // PASS.
    EXPECT_THAT(server.log(), Not(Contains("COMMAND PASS")));
    EXPECT_THAT(server.namesIn(), IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// netrc

TEST(FtpChannelNetrc, withoutAPassword_logsInWithTheNetrcEntry_namedUserOrNot)
{
    FtpTestServer server;
    // Kept alive over both passes, since each new channel is given the path of this file.
    const test::TempNetrc netrc("127.0.0.1", server.user(), server.password());
    for (const bool userNamed : {true, false}) {
        FtpSettings settings = settingsFor(server);
        // With no user name in the settings, the name as well as the password has to come from the
        // entry for this host.
        if (!userNamed)
            settings.user.clear();
        ChannelCredentials credentials;
        credentials.netrcPath = netrc.path();
        FtpChannel channel(settings, credentials);
        const std::string name = userNamed ? "O1100" : "O1101";
        ASSERT_EQ(channel.put(name, "%\r\n" + name + "\r\n%\r\n", kGoOn), std::nullopt) << name;
        EXPECT_EQ(server.read(name), "%\r\n" + name + "\r\n%\r\n");
    }
    // Each pass has a channel of its own, hence two logins, and both count under the server's user
    // although one pass named none.
    EXPECT_EQ(loginsOf(server), 2);
}

TEST(FtpChannelNetrc, wrongNetrcPassword_failsLogin)
{
    FtpTestServer server;
    const test::TempNetrc netrc("127.0.0.1", server.user(), "not-the-password");
    ChannelCredentials credentials;
    credentials.netrcPath = netrc.path();
    FtpChannel channel(settingsFor(server), credentials);

    const ChannelStatus status = channel.open();

    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, ChannelErrorKind::Login);
    EXPECT_THAT(status->message, Not(HasSubstr("not-the-password")));
    // One attempt and no more: a refused password is not tried again.
    EXPECT_EQ(server.count("LOGIN-FAILED " + server.user()), 1);
}

// ---------------------------------------------------------------------------------------------
// Names are data

TEST(FtpChannelNames, aNameThatWouldEndTheCommand_isRefusedBeforeAnythingIsSent)
{
    FtpTestServer server;
    // The target of the names below: a DELE slipped into a command would remove it, and
    // "../VICTIM" points at its name from one folder down.
    server.write("VICTIM", "keep me");
    FtpChannel channel(settingsFor(server), passwordOf(server));
    // Connected beforehand, so that a refusal below is about the name and not about reaching the
    // server.
    ASSERT_EQ(channel.open(), std::nullopt);

    // FTP commands are lines, so a CR or LF inside a name could end one command and start another,
    // and a NUL could cut it short. "../VICTIM" would leave the folder and an empty name points at
    // nothing. The length 14 keeps the text after the NUL in the string.
    for (const std::string& name :
         {std::string("O1\r\nDELE VICTIM"), std::string("O1\nDELE VICTIM"),
          std::string("O1\rDELE VICTIM"), std::string("O1\0DELE VICTIM", 14),
          std::string("../VICTIM"), std::string()}) {
        const ChannelStatus put = channel.put(name, "%\r\n%\r\n", kGoOn);
        ASSERT_TRUE(put) << name;
        EXPECT_EQ(put->kind, ChannelErrorKind::Refused) << name;
        std::string back;
        const ChannelStatus get = channel.get(name, back, kGoOn);
        ASSERT_TRUE(get) << name;
        EXPECT_EQ(get->kind, ChannelErrorKind::Refused) << name;
    }
    channel.close();
    EXPECT_EQ(server.read("VICTIM"), "keep me");
    EXPECT_THAT(server.namesIn(), ElementsAre("VICTIM"));
    const std::vector<std::string> log = server.log();
    // Had a name got through, its STOR, RETR or DELE would stand in this log.
    EXPECT_THAT(log, Not(Contains("COMMAND STOR")));
    EXPECT_THAT(log, Not(Contains("COMMAND RETR")));
    EXPECT_THAT(log, Not(Contains("COMMAND DELE")));
}

TEST(FtpChannelNames, spacesPercentHashAndJapanese_arriveAsWritten_inAFolderWithASpace)
{
    FtpTestServer server;
    // Gives the folder a first file, so that it exists before the uploads; the file then turns up
    // in the listing as "keep".
    server.write("NC PROGRAMS/50%/keep", "");
    FtpSettings settings = settingsFor(server);
    settings.folder = "NC PROGRAMS/50%";
    FtpChannel channel(settings, passwordOf(server));
    // Names that break if they are escaped once too little or too often: "%41" would turn into
    // "A", '#' and '?' would end a URL's path, '+' could be read as a blank, and "RNTO x" looks
    // like an FTP command.
    const std::vector<std::string> names = {"O 1 2", "50%off", "%41", "#1;x", "a?b=c&d",
                                            "加工 1.NC", "RNTO x", "+plus"};

    for (const std::string& name : names)
        ASSERT_EQ(channel.put(name, "bytes of " + name, kGoOn), std::nullopt) << name;

    std::vector<std::string> listed;
    ASSERT_EQ(channel.listNames(listed), std::nullopt);
    std::vector<std::string> expected = names;
    expected.push_back("keep");
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    // Looks at the folder itself, so a listing that decoded names in the same wrong way as the
    // upload had encoded them would be caught.
    EXPECT_EQ(server.namesIn("NC PROGRAMS/50%"), expected);
    for (const std::string& name : names) {
        EXPECT_EQ(server.read("NC PROGRAMS/50%/" + name), "bytes of " + name) << name;
        std::string back;
        ASSERT_EQ(channel.get(name, back, kGoOn), std::nullopt) << name;
        EXPECT_EQ(back, "bytes of " + name);
    }
}

TEST(FtpChannelNames, anAbsoluteFolder_startsAtTheServersRoot)
{
    FtpTestServer server;
    server.write("NC/keep", "");
    FtpSettings settings = settingsFor(server);
    // The slash in front means the server's root, and the one at the end must not add an empty
    // folder level: the program lands in NC/O1200.
    settings.folder = "/NC/";
    FtpChannel channel(settings, passwordOf(server));
    ASSERT_EQ(channel.put("O1200", "x", kGoOn), std::nullopt);
    EXPECT_EQ(server.read("NC/O1200"), "x");
}

// The first three fields are settings, the last is the text the user gets to read for them.
struct DestinationCase {
    const char* host;
    int port;
    const char* folder;
    const char* destination;
};

class FtpDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(FtpDestination, isTheUrlAsPeopleReadIt_andTheNameFollowsIt)
{
    FtpSettings settings;
    settings.host = GetParam().host;
    settings.port = GetParam().port;
    settings.folder = GetParam().folder;
    // Not opened, so no server is needed: the text comes from the settings alone.
    const FtpChannel channel(settings, {});
    EXPECT_EQ(channel.destination(), GetParam().destination);
    // The name follows after one slash and without escapes, the blank and the percent sign
    // included.
    EXPECT_EQ(channel.destinationOf("O 1%.NC"), std::string(GetParam().destination) + "/O 1%.NC");
}

// Port 21 is FTP's default and is left out, while 2121 is written. Slashes around the folder
// shrink to the one that separates it, and an IPv6 address goes into brackets so that its colons
// are not taken for the start of a port.
INSTANTIATE_TEST_SUITE_P(
    Places, FtpDestination,
    ::testing::Values(DestinationCase{"mc3.shop", 21, "", "ftp://mc3.shop"},
                      DestinationCase{"mc3.shop", 21, "/NC/", "ftp://mc3.shop/NC"},
                      DestinationCase{"10.0.0.7", 2121, "NC/MAIN", "ftp://10.0.0.7:2121/NC/MAIN"},
                      DestinationCase{"fe80::1", 21, "a b", "ftp://[fe80::1]/a b"}));

TEST(FtpChannelPlace, aHostThatWouldChangeTheUrl_isRefusedAtOpen)
{
    // A '/' would start the path early, '@' would turn the text before it into a user name, and
    // blanks or line ends have no place in a host.
    for (const char* host : {"evil.example/x", "user@host", "host name", "host\r\nQUIT"}) {
        FtpSettings settings;
        settings.host = host;
        FtpChannel channel(settings, {});
        const ChannelStatus status = channel.open();
        ASSERT_TRUE(status) << host;
        // Local rather than Connect, which tells a bad setting apart from a control that cannot be
        // reached.
        EXPECT_EQ(status->kind, ChannelErrorKind::Local) << host;
    }
}

} // namespace
} // namespace vorpel
