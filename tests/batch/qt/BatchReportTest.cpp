/*
 * Runs vorpel-batch commands with --json and reads standard output back as one JSON object,
 * checking its counts, file lists, states and errors. The fixture lays out three programs and a
 * list that names four, so the tests share a job with one file missing. A test passes the result
 * of run to json, which fails the test on output that does not parse, and then looks up keys in
 * the object it returns. The order of commands within a test matters, because a copy or join
 * leaves files on the drives that the next command meets.
 */
#include "tests/batch/BatchFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gmock/gmock.h>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;

class BatchReportTest : public BatchTest {
protected:
    BatchReportTest()
    {
        // The sizes are the basis of the byte counts below: 4 bytes for a.nc, 5 for k.nc and none
        // for e.nc.
        write("c/nc/a.nc", "a1\r\n");
        write("c/表/k.nc", "k22\r\n");
        write("c/nc/e.nc", "");
        // X.NC is listed but not written above, which makes four files, three found and one
        // missing. The list spells names in capitals while the files on disk are in small letters,
        // so finding them depends on lookup ignoring case.
        list = writeList("job.lst",
                         {"; job", "FILE=C:\\NC\\A.NC", "FILE=C:\\" + kHyou + "\\K.NC",
                          "FILE=C:\\" + kHyou + "\\X.NC", "FILE=C:\\NC\\E.NC"});
        tree.mkdir("d/dest");
    }

    // Standard output holds one JSON object and nothing else.
    static QJsonObject json(const BatchResult& result)
    {
        // The parser reports anything but white space after the object as an error, so a stray
        // message on standard output is caught too.
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
        // EXPECT is used because ASSERT cannot leave a function that returns a value. After a
        // failure the object returned is empty, and the caller's checks go on to fail as well.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out;
        EXPECT_TRUE(document.isObject());
        return document.object();
    }

    std::string list;
};

TEST_F(BatchReportTest, json_isOneObjectWithTheCountsAndTheFiles)
{
    const QJsonObject check = json(run({"check", list, "--json"}));
    EXPECT_EQ(check["command"].toString(), "check");
    EXPECT_EQ(check["files"].toInt(), 4);
    EXPECT_EQ(check["found"].toInt(), 3);
    EXPECT_EQ(check["missing"].toInt(), 1);
    EXPECT_EQ(check["missingFiles"].toArray(), QJsonArray({QStringLiteral("C:\\表\\X.NC")}));
    // A missing file gives exit code 1 but no error text: "error" stays null when the command
    // itself could do its work.
    EXPECT_EQ(check["exitCode"].toInt(), 1);
    EXPECT_TRUE(check["error"].isNull());

    // This file stands where A.NC would be copied. Without --replace it is kept, so only k.nc and
    // e.nc are copied.
    write("d/dest/A.NC", "old");
    const QJsonObject copy = json(run({"copy", "--json", list, "D:\\DEST"}));
    EXPECT_EQ(copy["copied"].toInt(), 2);
    EXPECT_EQ(copy["bytes"].toInt(), 5); // k22 CR LF and the empty file
    EXPECT_EQ(copy["failed"].toInt(), 0);
    EXPECT_EQ(copy["kept"].toInt(), 1);
    EXPECT_EQ(copy["keptFiles"].toArray(), QJsonArray({QStringLiteral("D:\\DEST\\A.NC")}));
    EXPECT_EQ(copy["target"].toString(), "D:\\DEST");
    EXPECT_EQ(copy["exitCode"].toInt(), 1);

    const QJsonObject join = json(run({"join", list, "D:\\DEST\\JOB.NC", "--json"}));
    // The empty file counts as joined, and is also named in emptyTextFiles: three files, 4 + 5 + 0
    // = 9 bytes.
    EXPECT_EQ(join["joined"].toInt(), 3);
    EXPECT_EQ(join["bytes"].toInt(), 9);
    EXPECT_EQ(join["emptyTextFiles"].toArray(), QJsonArray({QStringLiteral("C:\\NC\\E.NC")}));
    EXPECT_EQ(join["exitCode"].toInt(), 1);
    EXPECT_EQ(read("d/dest/JOB.NC"), "a1\r\nk22\r\n");

    // The same command again. It is refused only because the join above has already made JOB.NC,
    // so the two must stay in this order.
    const QJsonObject refused = json(run({"join", list, "D:\\DEST\\JOB.NC", "--json"}));
    EXPECT_THAT(refused["error"].toString().toStdString(),
                HasSubstr("すでにD:\\DEST\\JOB.NCが有ります。"));
    EXPECT_EQ(refused["exitCode"].toInt(), 1);
}

TEST_F(BatchReportTest, json_givesEveryFileItsLineHostPathAndStateWithPathsAsLookedUp)
{
    const std::string commented =
        writeList("commented.lst",
                  {"; job", "file=c:\\nc\\a.nc ;first", "FILE=C:\\NC\\O9999.NC ;gone",
                   "FILE=E:\\A.NC", "FILE=C:\\NC\\A.NC"});
    // hostPath stays a QJsonValue so that null can be told from an empty string.
    struct Listed {
        int line;
        QString path;
        QJsonValue hostPath;
        QString state;
    };
    const auto listed = [](const QJsonObject& report) {
        std::vector<Listed> entries;
        for (const QJsonValue& value : report["listedFiles"].toArray()) {
            const QJsonObject entry = value.toObject();
            entries.push_back({entry["line"].toInt(), entry["path"].toString(), entry["hostPath"],
                               entry["state"].toString()});
        }
        return entries;
    };
    const QString a = QString::fromStdString(host("c/nc/a.nc"));
    // No file on disk gives this name its spelling, so the host path keeps the capitals of the
    // list, whereas a.nc above has those of the disk.
    const QString gone = QString::fromStdString(host("c/nc/O9999.NC"));

    const QJsonObject check = json(run({"check", commented, "--json"}));
    EXPECT_EQ(check["formatVersion"].toInt(), 1);
    EXPECT_EQ(check["listHost"].toString().toStdString(), host("commented.lst"));
    EXPECT_TRUE(check["target"].isNull());
    // The blank before a comment is no part of the name the file is found by.
    EXPECT_EQ(check["missingFiles"].toArray(),
              QJsonArray({QStringLiteral("C:\\NC\\O9999.NC"), QStringLiteral("E:\\A.NC")}));
    const std::vector<Listed> checked = listed(check);
    // ASSERT, because the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(checked.size(), 4u);
    EXPECT_EQ(checked[0].line, 2);
    EXPECT_EQ(checked[0].path, "C:\\NC\\A.NC");
    EXPECT_EQ(checked[0].hostPath.toString(), a);
    EXPECT_EQ(checked[0].state, "found");
    EXPECT_EQ(checked[1].hostPath.toString(), gone); // where it was looked for
    EXPECT_EQ(checked[1].state, "missing");
    EXPECT_TRUE(checked[2].hostPath.isNull()); // no drive E:
    EXPECT_EQ(checked[3].line, 5);

    // A relative target is given as the whole path it named.
    const QJsonObject copy = json(run({"copy", commented, "dest", "--mkdir", "--json"}));
    // The relative name is taken on drive C: and keeps the small letters it was typed in. The
    // constructor makes dest only on D:, hence --mkdir.
    EXPECT_EQ(copy["target"].toString(), "C:\\dest");
    EXPECT_EQ(copy["targetHost"].toString().toStdString(), host("c/dest"));
    const std::vector<Listed> copied = listed(copy);
    ASSERT_EQ(copied.size(), 4u);
    EXPECT_EQ(copied[0].state, "copied");
    // The fourth entry names the file already copied for the first one, so it is marked repeated
    // instead of being copied a second time.
    EXPECT_EQ(copied[3].state, "repeated");
    const QJsonObject first = copy["listedFiles"].toArray()[0].toObject();
    EXPECT_EQ(first["target"].toString(), "C:\\dest\\A.NC");
    EXPECT_EQ(first["targetHost"].toString().toStdString(), host("c/dest/a.nc"));
    EXPECT_EQ(copy["repeatedFiles"].toArray(), QJsonArray({QStringLiteral("C:\\NC\\A.NC")}));

    // Every key of the contract, for every command.
    const QJsonObject join = json(run({"join", commented, "D:\\DEST\\J.NC", "--json"}));
    for (const QJsonObject* report : {&check, &copy, &join}) {
        // Together with the size check below this fixes the exact set: a key that is gone fails
        // here, and a new one makes the size differ from 33 until it is added to the list.
        for (const char* key :
             {"formatVersion",  "command",      "list",        "listHost",    "target",
              "targetHost",     "files",        "found",       "missing",     "copied",
              "failed",         "bytes",        "kept",        "repeated",    "joined",
              "emptyText",      "missingFiles", "failedFiles", "keptFiles",   "repeatedFiles",
              "emptyTextFiles", "listedFiles",  "error",       "interrupted", "exitCode",
              "copiedFiles",    "joinedFiles",  "sha256",      "recorded",    "historyError",
              "verifiedFiles",  "same",         "different"})
            EXPECT_TRUE(report->contains(QLatin1String(key))) << key;
        EXPECT_EQ(report->size(), 33);
    }
    EXPECT_EQ(listed(join)[0].state, "joined");
}

TEST_F(BatchReportTest, json_isWrittenForUsageAndSettingsErrorsToo)
{
    // command is a QJsonValue because an unknown command must be reported as null, not as the word
    // that was typed. error needs to be only a part of the message.
    struct Case {
        std::vector<std::string> args;
        QJsonValue command;
        const char* error;
    };
    // Where options come first, the command must still be found behind them. In the case with
    // --settings check, the word check is that option's value, so the command reported is verify.
    const std::vector<Case> cases = {
        {{"check", "--json"}, QStringLiteral("check"), "使い方: vorpel-batch check LIST"},
        {{"--json", "frobnicate"}, QJsonValue(), "知らないコマンドです: frobnicate"},
        {{"copy", list, "D:\\DEST", "--bogus", "--json"},
         QStringLiteral("copy"),
         "知らないオプションです: --bogus"},
        {{"verify", "--bogus", "--json"},
         QStringLiteral("verify"),
         "知らないオプションです: --bogus"},
        {{"--json", "--bogus", "history"},
         QStringLiteral("history"),
         "知らないオプションです: --bogus"},
        {{"--json", "--settings", "check", "--bogus", "verify"},
         QStringLiteral("verify"),
         "知らないオプションです: --bogus"},
        {{"history", "--json", "--id", "x"}, QStringLiteral("history"), "--id には"},
        {{"join", list, "o.nc", "--quiet", "--json"},
         QStringLiteral("join"),
         "--quiet は check だけのオプションです。"},
        // An unknown word never falls through to a command named after it.
        {{"--json", "frobnicate", "check", list}, QJsonValue(), "知らないコマンドです: frobnicate"},
        {{"check", list, "--json", "--settings", host("none.ini")},
         QStringLiteral("check"),
         "none.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const BatchResult result = run(c.args);
        EXPECT_EQ(result.exitCode, 2);
        const QJsonObject report = json(result);
        EXPECT_EQ(report["exitCode"].toInt(), 2);
        EXPECT_EQ(report["command"], c.command);
        EXPECT_THAT(report["error"].toString().toStdString(), HasSubstr(c.error));
        // Nothing is listed even where a usable list was given, since these errors end the run
        // before its files are reported.
        EXPECT_EQ(report["listedFiles"].toArray().size(), 0);
        EXPECT_THAT(result.err, HasSubstr(c.error)); // the person at the terminal hears it too
    }
    // Without --json, standard output stays empty.
    EXPECT_EQ(run({"check"}).out, "");
}

TEST_F(BatchReportTest, json_failedFilesCarryTheReason)
{
    // The name in the destination leads back to the source itself, so writing to it would
    // overwrite the file being read. --replace is given so that the copy is not passed over just
    // because the name is taken.
    std::filesystem::create_symlink(tree.root() / "c/nc/a.nc", tree.root() / "d/dest/a.nc");
    const QJsonObject copy = json(run({"copy", list, "D:\\DEST", "--json", "--replace"}));
    const QJsonArray failed = copy["failedFiles"].toArray();
    // The list's missing X.NC must not be counted here: a file that was not found is reported as
    // missing, not as failed.
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].toObject()["path"].toString(), "C:\\NC\\A.NC");
    EXPECT_THAT(failed[0].toObject()["reason"].toString().toStdString(),
                HasSubstr("コピー元とコピー先が同じファイルです。"));
}

TEST_F(BatchReportTest, interruptedRun_isStillOneReport)
{
    // The stop is simulated by a function that returns signal number 2 from the start; the exit
    // code expected is 128 + 2 = 130, both from the process result and inside the report.
    stopSignal = [] { return 2; };
    const BatchResult result = run({"join", list, "D:\\DEST\\JOB.NC", "--json"});
    EXPECT_EQ(result.exitCode, 130);
    const QJsonObject report = json(result);
    EXPECT_TRUE(report["interrupted"].toBool());
    EXPECT_EQ(report["exitCode"].toInt(), 130);
}

} // namespace
} // namespace vorpel::test
