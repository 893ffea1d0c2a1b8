/*
 * Feeds settings text straight to readMachineProfiles and checks both halves of the result: the
 * profiles it accepted and the errors for those it left out. A table of faulty sections runs
 * through one parameterized test, which looks the faulty profile up with find, reads the error and
 * looks that up again with errorFor. The remaining tests cover accepted values, defaults, text
 * encoding, section selection, duplicate names and message wording. No test touches a real
 * settings file or machine, and none shares state, so they can run in any order. Pointers from
 * find and errorFor are compared with addresses inside the result, which therefore has to stay
 * alive during the checks.
 */
#include "machine/MachineProfile.h"

#include <gtest/gtest.h>

#include <string>

namespace vorpel {
namespace {

// A profile left out: which key the error names and on which line, so the shop can find it.
struct RefusedCase {
    // Printed when a check fails, to tell the table rows apart; it takes no part in the checks
    // themselves.
    const char* what;
    // The faulty section comes first in the text that is read, so its line numbers do not shift
    // when the test appends another section behind it.
    std::string text;
    // Spelled as the error reports it, which can differ from the text: PORT is reported as Port
    // and password as Password.
    const char* key;
    // Counted from 1 over the whole text, blank lines included.
    int line;
};

class ProfileRefused : public ::testing::TestWithParam<RefusedCase> {};

// Each row must give exactly one error and must not disturb the section after it. The result is
// checked twice, through the fields of the error and through the message a person reads.
TEST_P(ProfileRefused, isLeftOutAndTheErrorNamesKeyAndLine)
{
    const RefusedCase& c = GetParam();
    // A good profile after the faulty one shows the fault stays with its own section.
    const MachineProfiles read =
        readMachineProfiles(c.text + "\r\n[Machine.Good]\r\nChannel=folder\r\nFolder=/mnt/x\r\n");
    EXPECT_EQ(read.find("MC3"), nullptr) << c.what;
    ASSERT_NE(read.find("Good"), nullptr) << c.what;
    // This has to be an ASSERT, because front() on an empty vector is undefined. The exact count
    // also shows that one fault is not reported a second time, for example as a missing key as
    // well as a bad value.
    ASSERT_EQ(read.errors.size(), 1u) << c.what;
    const ProfileError& error = read.errors.front();
    EXPECT_EQ(error.profile, "MC3") << c.what;
    EXPECT_EQ(error.key, c.key) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    EXPECT_NE(error.message.find("MC3"), std::string::npos) << error.message;
    // The number has to stand directly before the Japanese line counter, so a digit elsewhere in
    // the message, such as the 3 in MC3, cannot satisfy the check.
    EXPECT_NE(error.message.find(std::to_string(c.line) + " 行目"), std::string::npos)
        << error.message;
    // Searching for an empty string succeeds in any text, so for a row with an empty key this
    // check would prove nothing.
    if (*c.key != '\0') {
        EXPECT_NE(error.message.find(c.key), std::string::npos) << error.message;
    }
    // The lookup ignores letter case and returns the address of the element in read.errors, not of
    // a copy.
    EXPECT_EQ(read.errorFor("mc3"), &error) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRefused,
    ::testing::Values(
        RefusedCase{"no Channel", "[Machine.MC3]\r\nHost=cnc\r\n", "Channel", 1},
        RefusedCase{"unknown channel", "[Machine.MC3]\r\nHost=cnc\r\nChannel=usb\r\n", "Channel", 3},
        RefusedCase{"unknown key", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nSpeed=1\r\n", "Speed",
                    4},
        RefusedCase{"serial key in an ftp profile",
                    "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nBaud=9600\r\n", "Baud", 4},
        RefusedCase{"ftp key in a folder profile",
                    "[Machine.MC3]\r\nChannel=folder\r\nFolder=/mnt/a\r\nTimeout=5\r\n", "Timeout", 4},
        RefusedCase{"key repeated in another case",
                    "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nPort=21\r\nPORT=2121\r\n", "Port", 5},
        RefusedCase{"Channel repeated",
                    "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nChannel=ftp\r\n", "Channel", 4},
        RefusedCase{"Baud not a number", "[Machine.MC3]\r\nChannel=serial\r\nDevice=/dev/ttyS0\r\nBaud=abc\r\n",
                    "Baud", 4},
        RefusedCase{"Baud not a standard rate",
                    "[Machine.MC3]\r\nChannel=serial\r\nDevice=/dev/ttyS0\r\nBaud=9601\r\n", "Baud", 4},
        RefusedCase{"DataBits 6", "[Machine.MC3]\r\nChannel=serial\r\nDevice=/dev/ttyS0\r\nDataBits=6\r\n",
                    "DataBits", 4},
        RefusedCase{"StopBits 3", "[Machine.MC3]\r\nChannel=serial\r\nDevice=/dev/ttyS0\r\nStopBits=3\r\n",
                    "StopBits", 4},
        RefusedCase{"Parity word unknown",
                    "[Machine.MC3]\r\nChannel=serial\r\nDevice=/dev/ttyS0\r\nParity=X\r\n", "Parity", 4},
        RefusedCase{"Leader above 10000",
                    "[Machine.MC3]\r\nChannel=serial\r\nDevice=/dev/ttyS0\r\nLeader=10001\r\n", "Leader", 4},
        RefusedCase{"serial Timeout 0",
                    "[Machine.MC3]\r\nChannel=serial\r\nDevice=/dev/ttyS0\r\nTimeout=0\r\n", "Timeout", 4},
        RefusedCase{"Port 0", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nPort=0\r\n", "Port", 4},
        RefusedCase{"Port 65536", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nPort=65536\r\n", "Port", 4},
        RefusedCase{"Port in hexadecimal", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nPort=0x15\r\n",
                    "Port", 4},
        RefusedCase{"Timeout 3601", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nTimeout=3601\r\n",
                    "Timeout", 4},
        RefusedCase{"Tls word unknown", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nTls=implicit\r\n",
                    "Tls", 4},
        RefusedCase{"boolean 2", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nPassive=2\r\n", "Passive", 4},
        RefusedCase{"boolean word", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nPercent=yes\r\n",
                    "Percent", 4},
        RefusedCase{"MaxName 0", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nMaxName=0\r\n", "MaxName", 4},
        RefusedCase{"MaxBytes negative", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nMaxBytes=-1\r\n",
                    "MaxBytes", 4},
        RefusedCase{"MaxBytes beyond 64 bits",
                    "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nMaxBytes=99999999999999999999\r\n",
                    "MaxBytes", 4},
        RefusedCase{"ONumbers reversed", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nONumbers=9000-100\r\n",
                    "ONumbers", 4},
        RefusedCase{"ONumbers beyond 99999",
                    "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nONumbers=1-100000\r\n", "ONumbers", 4},
        RefusedCase{"ONumbers one number", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nONumbers=100\r\n",
                    "ONumbers", 4},
        RefusedCase{"Eob word unknown", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nEob=LFCR\r\n", "Eob", 4},
        RefusedCase{"ftp without Host", "\r\n[Machine.MC3]\r\nChannel=ftp\r\nPort=21\r\n", "Host", 2},
        RefusedCase{"Host that would change the URL", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc/x@y\r\n",
                    "Host", 3},
        RefusedCase{"control byte in User", "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nUser=a\x1b[2Jb\r\n",
                    "User", 4},
        RefusedCase{"relative Device", "[Machine.MC3]\r\nChannel=serial\r\nDevice=ttyUSB0\r\n", "Device", 3},
        RefusedCase{"ftp with an empty Host", "[Machine.MC3]\r\nChannel=ftp\r\nHost=\r\n", "Host", 3},
        RefusedCase{"serial without Device", "[Machine.MC3]\r\nChannel=serial\r\nBaud=4800\r\n", "Device", 1},
        RefusedCase{"folder without Folder", "[Machine.MC3]\r\nChannel=folder\r\n", "Folder", 1},
        RefusedCase{"folder with an empty Folder", "[Machine.MC3]\r\nChannel=folder\r\nFolder=\r\n", "Folder",
                    3},
        RefusedCase{"a password in the settings file",
                    "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\npassword=secret9\r\n", "Password", 4},
        RefusedCase{"a line that is no key line",
                    "[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nPort 2121\r\n", "", 4}));

// Apart from letter case, the text also varies the spacing: blanks around the equals sign, after a
// value and around the dash of a range must not become part of the value. The commented Port line
// must not count as a first Port, or the real one would be refused as a repeat.
TEST(MachineProfileRead, ftpProfileTakesEveryKeyInAnyLetterCaseBesideComments)
{
    const MachineProfiles read = readMachineProfiles("[Main]\r\nLeft=10\r\n"
                                                     "[machine.Mill-2]\r\n"
                                                     "; the second mill, bay 3\r\n"
                                                     "# Port=21 before the firewall\r\n"
                                                     "channel=FTP\r\n"
                                                     "HOST = 192.168.0.20 \r\n"
                                                     "port=2121\r\n"
                                                     "User=cnc\r\n"
                                                     "Folder=/PRG/MAIN\r\n"
                                                     "Passive=0\r\n"
                                                     "Tls=Explicit\r\n"
                                                     "CaFile=/etc/shop/ca.pem\r\n"
                                                     "Rename=0\r\n"
                                                     "ReadBack=0\r\n"
                                                     "Timeout=3600\r\n"
                                                     "Eob=crlf\r\n"
                                                     "Percent=1\r\n"
                                                     "Names=ONumber\r\n"
                                                     "Extension=.NC\r\n"
                                                     "MaxName=32\r\n"
                                                     "Ascii=1\r\n"
                                                     "MaxBytes=524288\r\n"
                                                     "ONumbers= 0 - 99999 \r\n"
                                                     "Join=1\r\n");
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(read.errors.empty()) << read.errors.front().message;
    const MachineProfile* p = read.find("MILL-2");
    ASSERT_NE(p, nullptr);
    // The name keeps the spelling of the section header, although the lookup above used capitals.
    EXPECT_EQ(p->name, "Mill-2");
    EXPECT_EQ(p->line, 3);
    EXPECT_EQ(p->channel, MachineChannelKind::Ftp);
    EXPECT_EQ(p->ftp.host, "192.168.0.20");
    // [Main] is in the text too but yields no profile.
    EXPECT_EQ(read.profiles.size(), 1u);
    EXPECT_EQ(p->ftp.port, 2121);
    EXPECT_EQ(p->ftp.user, "cnc");
    EXPECT_EQ(p->ftp.folder, "/PRG/MAIN");
    EXPECT_FALSE(p->ftp.passive);
    EXPECT_TRUE(p->ftp.tls);
    EXPECT_EQ(p->ftp.caFile, "/etc/shop/ca.pem");
    EXPECT_FALSE(p->ftp.rename);
    EXPECT_FALSE(p->ftp.readBack);
    // The longest wait accepted; the table above has 3601 refused.
    EXPECT_EQ(p->ftp.timeoutSeconds, 3600);
    EXPECT_EQ(p->eob, ProgramLineEnd::CrLf);
    EXPECT_TRUE(p->percent);
    EXPECT_EQ(p->names, ProgramNaming::ONumber);
    EXPECT_EQ(p->extension, ".NC");
    // Comparing an optional with a plain value is false when the optional is empty, so this also
    // proves that the key was stored.
    EXPECT_EQ(p->maxName, std::size_t{32});
    EXPECT_TRUE(p->ascii);
    EXPECT_EQ(p->maxBytes, std::uint64_t{524288});
    // Dereferencing an empty optional is undefined, so the test has to stop here if the range is
    // missing.
    ASSERT_TRUE(p->oNumbers.has_value());
    EXPECT_EQ(p->oNumbers->first, 0);
    // Both ends of the widest range are accepted; 1-100000 is refused in the table above.
    EXPECT_EQ(p->oNumbers->last, 99999);
    EXPECT_TRUE(p->join);
}

// Each section holds only what its channel requires: Channel plus Host for ftp, Channel plus
// Device for serial. Changing a default alters how existing settings files behave wherever the key
// was left out, so such a change should fail here first.
TEST(MachineProfileRead, keysNotWrittenTakeTheirDefaults)
{
    const MachineProfiles read = readMachineProfiles("[Machine.A]\r\nChannel=ftp\r\nHost=cnc\r\n"
                                                     "[Machine.B]\r\nChannel=serial\r\nDevice=/dev/ttyUSB0\r\n");
    // Guards the indexing below. The profiles are expected in the order of their sections.
    ASSERT_EQ(read.profiles.size(), 2u);
    const MachineProfile& ftp = read.profiles[0];
    EXPECT_EQ(ftp.eob, ProgramLineEnd::AsIs);
    EXPECT_FALSE(ftp.percent);
    EXPECT_EQ(ftp.names, ProgramNaming::AsIs);
    EXPECT_EQ(ftp.extension, "");
    // An absent limit is an empty optional, not 0; a written MaxName=0 is an error.
    EXPECT_FALSE(ftp.maxName.has_value());
    EXPECT_FALSE(ftp.ascii);
    EXPECT_FALSE(ftp.maxBytes.has_value());
    EXPECT_FALSE(ftp.oNumbers.has_value());
    EXPECT_FALSE(ftp.join);
    EXPECT_EQ(ftp.ftp.port, 21);
    EXPECT_EQ(ftp.ftp.user, "");
    EXPECT_EQ(ftp.ftp.folder, "");
    EXPECT_TRUE(ftp.ftp.passive);
    EXPECT_FALSE(ftp.ftp.tls);
    EXPECT_TRUE(ftp.ftp.rename);
    EXPECT_TRUE(ftp.ftp.readBack);
    EXPECT_EQ(ftp.ftp.timeoutSeconds, 30);

    const SerialSettings& serial = read.profiles[1].serial;
    EXPECT_EQ(serial.device, "/dev/ttyUSB0");
    EXPECT_EQ(serial.baud, 9600);
    // Together with the next two checks this fixes the default framing at 7 data bits, even parity
    // and 2 stop bits.
    EXPECT_EQ(serial.dataBits, 7);
    EXPECT_EQ(serial.parity, SerialParity::Even);
    EXPECT_EQ(serial.stopBits, 2);
    EXPECT_EQ(serial.flow, SerialFlow::XonXoff);
    EXPECT_FALSE(serial.dcCodes);
    EXPECT_EQ(serial.leader, 0);
    EXPECT_EQ(serial.mode, SerialMode::Memory);
    // Serial and ftp keep separate timeout fields, each with a default of 30.
    EXPECT_EQ(serial.timeoutSeconds, 30);
}

// The lines end in a bare LF here, where the other tests use CR LF, so both endings must be read
// alike. Several values differ from the defaults, which shows that they come from the text.
TEST(MachineProfileRead, serialProfileTakesEveryKey)
{
    const MachineProfiles read = readMachineProfiles("[Machine.Lathe]\n"
                                                     "Channel=serial\n"
                                                     "Device=/dev/ttyS1\n"
                                                     "Baud=115200\n"
                                                     "DataBits=8\n"
                                                     "Parity=n\n"
                                                     "StopBits=1\n"
                                                     "Flow=rts\n"
                                                     "DcCodes=1\n"
                                                     "Leader=10000\n"
                                                     "Mode=drip\n"
                                                     "Timeout=1\n"
                                                     "Eob=CR\n");
    ASSERT_TRUE(read.errors.empty()) << read.errors.front().message;
    const MachineProfile* p = read.find("lathe");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->channel, MachineChannelKind::Serial);
    EXPECT_EQ(p->serial.device, "/dev/ttyS1");
    EXPECT_EQ(p->serial.baud, 115200);
    EXPECT_EQ(p->serial.dataBits, 8);
    // The single letter n is enough, and in lower case.
    EXPECT_EQ(p->serial.parity, SerialParity::None);
    EXPECT_EQ(p->serial.stopBits, 1);
    EXPECT_EQ(p->serial.flow, SerialFlow::RtsCts);
    EXPECT_TRUE(p->serial.dcCodes);
    // The largest leader accepted; 10001 is refused in the table above.
    EXPECT_EQ(p->serial.leader, 10000);
    EXPECT_EQ(p->serial.mode, SerialMode::Drip);
    // The shortest serial timeout accepted; 0 is refused.
    EXPECT_EQ(p->serial.timeoutSeconds, 1);
    EXPECT_EQ(p->eob, ProgramLineEnd::Cr);
}

// The name is shown and matched as UTF-8; the share's path stays a program path in code page 932,
// since the folder channel resolves it as every other program path is resolved.
TEST(MachineProfileRead, codePage932NameIsUtf8AndFolderPathKeepsItsBytes)
{
    // "[MACHINE.旋盤1]" in code page 932; "表" (0x95 0x5C) ends in a backslash byte.
    const MachineProfiles read = readMachineProfiles("[MACHINE.\x90\xf9\x94\xd5"
                                                     "1]\r\n"
                                                     "Channel=folder\r\n"
                                                     "Folder=E:\\\x95\x5C\\NC\r\n");
    ASSERT_EQ(read.profiles.size(), 1u);
    // In the input the 1 stands in a string literal of its own, because a hex escape takes in
    // every hex digit that follows: \xd5 and 1 together would be read as \xd51.
    EXPECT_EQ(read.profiles[0].name, "旋盤1");
    // The bytes 0x95 0x5C must come back unchanged. Converted to UTF-8 the character would take
    // three bytes, and treating 0x5C as a separator would split it in half.
    EXPECT_EQ(read.profiles[0].folder, "E:\\\x95\x5C\\NC");
    // The lookup takes the UTF-8 name, not the code page 932 bytes of the file.
    EXPECT_EQ(read.find("旋盤1"), &read.profiles[0]);
}

// Only the prefix "Machine." with its dot marks a profile. The first three sections are passed
// over without an error, even where they hold Channel=ftp and no Host, which a profile would be
// refused for.
TEST(MachineProfileRead, onlyMachineSectionsAreProfiles)
{
    const MachineProfiles read = readMachineProfiles("[Machines]\r\nChannel=ftp\r\n"
                                                     "[Drives]\r\nC=/home\r\n"
                                                     "[MachineX.A]\r\nChannel=ftp\r\n"
                                                     "[Machine.]\r\nChannel=ftp\r\n");
    EXPECT_TRUE(read.profiles.empty());
    // The one error belongs to [Machine.], whose prefix matches but leaves no name. Its missing
    // Host is not reported as well.
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_EQ(read.errors[0].line, 7);
    EXPECT_NE(read.errors[0].message.find("名前"), std::string::npos);
}

// Names are compared without regard to case, so MC3 and mc3 collide. Neither the first nor the
// last wins, since a program could otherwise go to the wrong machine; the section between them is
// unaffected.
TEST(MachineProfileRead, twoProfilesOfOneNameAreBothLeftOut)
{
    const MachineProfiles read = readMachineProfiles("[Machine.MC3]\r\nChannel=ftp\r\nHost=a\r\n"
                                                     "[Machine.Other]\r\nChannel=ftp\r\nHost=b\r\n"
                                                     "[Machine.mc3]\r\nChannel=ftp\r\nHost=c\r\n");
    ASSERT_EQ(read.profiles.size(), 1u);
    EXPECT_EQ(read.profiles[0].name, "Other");
    EXPECT_EQ(read.find("MC3"), nullptr);
    ASSERT_EQ(read.errors.size(), 2u);
    EXPECT_EQ(read.errors[0].line, 1);
    EXPECT_EQ(read.errors[1].line, 7);
    // Each names the other's line, so both can be found.
    EXPECT_NE(read.errors[0].message.find("7 行目"), std::string::npos) << read.errors[0].message;
    EXPECT_NE(read.errors[1].message.find("1 行目"), std::string::npos) << read.errors[1].message;
}

// The table above covers the key and line of this error; here only the wording counts.
TEST(MachineProfileRead, passwordLineIsRefusedWithoutRepeatingThePassword)
{
    const MachineProfiles read =
        readMachineProfiles("[Machine.MC3]\r\nChannel=ftp\r\nHost=cnc\r\nPassword=secret9\r\n");
    ASSERT_EQ(read.errors.size(), 1u);
    // Other bad values are quoted back in the message, so this key needs its own treatment: a
    // message that is shown or copied must not carry the password.
    EXPECT_EQ(read.errors[0].message.find("secret9"), std::string::npos) << read.errors[0].message;
    // The message has to name the place where the password belongs instead.
    EXPECT_NE(read.errors[0].message.find(".netrc"), std::string::npos) << read.errors[0].message;
}

TEST(MachineProfileRead, badValueMessageQuotesTheValue)
{
    const MachineProfiles read = readMachineProfiles(
        "[Machine.MC3]\r\nChannel=serial\r\nDevice=/dev/ttyS0\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nBaud=abc\r\n");
    ASSERT_EQ(read.errors.size(), 1u);
    // rfind with position 0 can match only at the very start, so the result is 0 exactly when the
    // message begins with this text. Whatever follows it is left open and may change without
    // breaking the test.
    EXPECT_EQ(read.errors[0].message.rfind("機械 MC3 の設定 Baud（12 行目）の値 \"abc\" が正しくありません", 0),
              0u)
        << read.errors[0].message;
}

} // namespace
} // namespace vorpel
