// The --json report is written without Qt; scripts have read it as QJsonDocument wrote it in
// compact form. These tests build the same reports both ways and want the same bytes.
#include "batch/BatchReport.h"
#include "batch/JsonText.h"
#include "system/Cp932Codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <random>

namespace vorpel::test {
namespace {

// A program path as the windows show it: code page 932 decoded to UTF-16 units.
QString shownPath(std::string_view bytes)
{
    // The buffer has one UTF-16 unit for each input byte, so the decoder must not write more units
    // than it reads bytes. The two bytes 95 5C, for example, become the single unit 表.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    // The count the decoder returns cuts off the tail of the buffer, which was left uninitialized
    // and would otherwise end up in the text.
    text.truncate(
        static_cast<qsizetype>(decodeCp932Units(bytes, reinterpret_cast<char16_t*>(text.data()))));
    return text;
}

// The report as QJsonDocument writes it: the form scripts rely on.
QJsonValue qtPath(const std::string& programPath)
{
    // An empty path becomes null and not "", which is why a check without a target reads
    // "target":null.
    if (programPath.empty())
        return QJsonValue();
    // The path goes through lookedUpProgramPath before decoding, so the expected text is the path
    // as it was looked up, not the raw bytes held in the report.
    return shownPath(lookedUpProgramPath(programPath));
}

// Only an absent optional gives null. A host path that is present but empty stays "", unlike the
// texts that go through qtOptionalText.
QJsonValue qtHost(const std::optional<std::string>& hostPath)
{
    return hostPath ? QJsonValue(QString::fromStdString(*hostPath)) : QJsonValue();
}

// An empty path inside the list still takes a place, as null, so the array stays as long as the
// count written beside it.
QJsonArray qtPathArray(const std::vector<std::string>& programPaths)
{
    QJsonArray array;
    for (const std::string& path : programPaths)
        array.append(qtPath(path));
    return array;
}

// With withTarget false the "target" key is left out altogether instead of being null; joined
// files are written that way, since they share one output.
QJsonArray qtSentFiles(const std::vector<SentFile>& sent, bool withTarget)
{
    QJsonArray array;
    for (const SentFile& file : sent) {
        QJsonObject entry;
        entry["path"] = qtPath(file.path);
        if (withTarget)
            entry["target"] = QString::fromStdString(file.target);
        entry["size"] = static_cast<qint64>(file.size);
        entry["sha256"] =
            file.sha256.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(file.sha256));
        array.append(entry);
    }
    return array;
}

// For fields where an empty string means there is no value: a missing digest or history error
// reads null, so a script need not tell "" from a real text.
QJsonValue qtOptionalText(const std::string& text)
{
    return text.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(text));
}

QJsonArray qtVerifiedFiles(const std::vector<VerifiedFile>& verified)
{
    QJsonArray array;
    for (const VerifiedFile& file : verified) {
        QJsonObject entry;
        entry["path"] = qtPath(file.path);
        entry["target"] = qtOptionalText(file.target);
        entry["state"] = verifyStateKey(file.state);
        entry["sourceSha256"] = qtOptionalText(file.sourceSha256);
        entry["targetSha256"] = qtOptionalText(file.targetSha256);
        entry["sentSha256"] = qtOptionalText(file.sentSha256);
        entry["sentSource"] = qtOptionalText(file.sentSource);
        // Unlike the digests, which turn null, an empty reason leaves its key out of the entry.
        if (!file.reason.empty())
            entry["reason"] = QString::fromStdString(file.reason);
        array.append(entry);
    }
    return array;
}

// The reference that batchReportJson is compared with. QJsonObject sorts its keys, so the order of
// the assignments here has no effect on the bytes. A key added to the report must be added here
// too, or the comparisons fail.
std::string qtReportJson(const BatchReport& report, int exitCode)
{
    QJsonObject object;
    object["formatVersion"] = 1;
    object["command"] =
        report.command.empty() ? QJsonValue() : QString::fromStdString(report.command);
    // The resolved path wins when there is one; otherwise the text held in list is shown. The
    // target below follows the same rule.
    object["list"] = qtPath(report.listPath.empty() ? report.list : report.listPath);
    object["listHost"] = qtHost(report.listHost);
    object["target"] = qtPath(report.targetPath.empty() ? report.target : report.targetPath);
    object["targetHost"] = qtHost(report.targetHost);
    object["files"] = static_cast<qint64>(report.files);
    object["found"] = static_cast<qint64>(report.found);
    object["missing"] = static_cast<qint64>(report.missing.size());
    object["copied"] = static_cast<qint64>(report.copied);
    object["failed"] = static_cast<qint64>(report.failed.size());
    object["bytes"] = static_cast<qint64>(report.bytes);
    object["kept"] = static_cast<qint64>(report.kept.size());
    object["repeated"] = static_cast<qint64>(report.repeated.size());
    object["joined"] = static_cast<qint64>(report.joined);
    object["emptyText"] = static_cast<qint64>(report.emptyText.size());
    // One sent list serves both commands, so command decides which of the two arrays it fills. The
    // other is written as [] and not as null; for a check both are empty.
    const std::vector<SentFile> none;
    object["copiedFiles"] = qtSentFiles(report.command == "copy" ? report.sent : none, true);
    object["joinedFiles"] = qtSentFiles(report.command == "join" ? report.sent : none, false);
    object["sha256"] = qtOptionalText(report.sha256);
    object["recorded"] = report.recorded;
    object["historyError"] = qtOptionalText(report.historyError);
    object["verifiedFiles"] = qtVerifiedFiles(report.verified);
    // Whatever is not Same counts as different, unreadable files included: the verify case below
    // has three files in three states and gives same 1, different 2.
    qint64 same = 0;
    for (const VerifiedFile& file : report.verified)
        same += file.state == VerifyState::Same ? 1 : 0;
    object["same"] = same;
    object["different"] = static_cast<qint64>(report.verified.size()) - same;
    object["missingFiles"] = qtPathArray(report.missing);
    // Here the reason is written even when it is empty, unlike in the verified files, where the
    // key then disappears.
    QJsonArray failed;
    for (const BatchFailure& failure : report.failed) {
        QJsonObject entry;
        entry["path"] = qtPath(failure.path);
        entry["hostPath"] = qtHost(failure.hostPath);
        entry["reason"] = QString::fromStdString(failure.reason);
        failed.append(entry);
    }
    object["failedFiles"] = failed;
    object["keptFiles"] = qtPathArray(report.kept);
    object["repeatedFiles"] = qtPathArray(report.repeated);
    object["emptyTextFiles"] = qtPathArray(report.emptyText);
    QJsonArray listed;
    for (const BatchEntry& entry : report.entries) {
        QJsonObject item;
        item["line"] = static_cast<qint64>(entry.line);
        item["path"] = qtPath(entry.path);
        item["hostPath"] = qtHost(entry.hostPath);
        item["state"] = QString::fromStdString(entry.state);
        item["target"] = qtPath(entry.target);
        item["targetHost"] = qtHost(entry.targetHost);
        listed.append(item);
    }
    object["listedFiles"] = listed;
    object["error"] =
        report.error.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(report.error));
    object["interrupted"] = report.interrupted;
    object["exitCode"] = exitCode;
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// A string as QJsonDocument writes it, decoded from UTF-8 as QString reads it.
std::string qtJsonString(std::string_view utf8)
{
    // A QJsonDocument holds an array or an object at its top, so the bare string is wrapped in an
    // array of one.
    const QByteArray array =
        QJsonDocument(
            QJsonArray{QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))})
            .toJson(QJsonDocument::Compact);
    // For the text a the document is ["a"], five bytes; taking three from position 1 leaves "a"
    // with its quotes.
    return array.mid(1, array.size() - 2).toStdString(); // without the array's brackets
}

// Every control character, the characters JSON escapes and those it need not.
std::string everyAsciiCharacter()
{
    // Built with push_back because the first character is NUL, which would end a string made from
    // a plain literal.
    std::string text;
    for (int c = 0; c < 0x80; ++c)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(JsonTextTest, jsonString_escapesAsQtDoesForEveryAsciiCharacterAndWritesTheRestAsItIs)
{
    const std::vector<std::string> texts = {
        "",
        everyAsciiCharacter(),
        "C:\\NC\\\"A\".NC/x",
        "工程表 ｺﾋﾟｰ é",                              // Japanese, half-width katakana, Latin-1
        "\xEF\x9E\x81 \xEF\xA3\xB0",                  // raw byte U+F781 and Windows' U+F8F0
        "\xF0\x9F\x98\x80 \xEF\xBF\xBF \xEF\xBB\xBF", // beyond the BMP, U+FFFF, a BOM inside
    };
    for (const std::string& text : texts)
        EXPECT_EQ(jsonString(text), qtJsonString(text)) << text;
}

// The members are set out of order on purpose. One key is also the beginning of another: emptyText
// must come before emptyTextFiles, although it is set after it.
TEST(JsonTextTest, object_writesMembersInKeyOrderAsQtDoes)
{
    JsonObject object;
    object.setInteger("files", 3);
    object.setNull("error");
    object.setBool("interrupted", false);
    object.setJson("emptyTextFiles", jsonArray({}));
    object.setJson("emptyText", jsonArray({jsonString("a"), jsonString("b")}));
    object.setInteger("bytes", 9007199254740993); // beyond a double's exact integers
    object.setInteger("exitCode", -1);

    QJsonObject qt;
    qt["files"] = 3;
    qt["error"] = QJsonValue();
    qt["interrupted"] = false;
    qt["emptyTextFiles"] = QJsonArray();
    qt["emptyText"] = QJsonArray{QStringLiteral("a"), QStringLiteral("b")};
    qt["bytes"] = static_cast<qint64>(9007199254740993);
    qt["exitCode"] = -1;
    EXPECT_EQ(object.text(), QJsonDocument(qt).toJson(QJsonDocument::Compact).toStdString());
    // The literal fixes the bytes independently of Qt, so the two writers cannot pass merely by
    // agreeing with each other.
    EXPECT_EQ(object.text(),
              R"({"bytes":9007199254740993,"emptyText":["a","b"],"emptyTextFiles":[],)"
              R"("error":null,"exitCode":-1,"files":3,"interrupted":false})");
}

// The exit code is kept beside the report because both writers take it as a separate argument.
struct ReportCase {
    const char* name;
    BatchReport report;
    int exitCode;
};

// push_back copies each report, so check can be filled further after its empty form is stored,
// without changing that first case.
std::vector<ReportCase> reportCases()
{
    const std::string hyou = "\x95\x5C"; // "表": its trail byte is a backslash
    std::vector<ReportCase> cases;

    BatchReport check;
    check.command = "check";
    check.list = "C:\\NC\\JOB.LST";
    cases.push_back({"an empty check", check, 0});

    check.files = 4;
    check.found = 2;
    // The three paths cover a backslash that is half of a character, quotes that need escaping,
    // and control bytes, with 7F just above the ASCII printable range.
    check.missing = {"C:\\" + hyou + "\\X.NC", "C:\\NC\\\"Q\".NC", "D:\\a\x01\x1F\x7F\\b.nc"};
    cases.push_back({"a check with missing files", check, 1});

    BatchReport copy;
    copy.command = "copy";
    copy.list = "job.lst";
    copy.target = "D:\\DEST\\";
    copy.files = 3;
    copy.found = 3;
    copy.copied = 1;
    copy.bytes = 5;
    // In the second path 81 is a lead byte of code page 932, so the backslash after it is the
    // character's second byte and no separator. Neither failure is given a host path.
    copy.failed = {{"C:\\NC\\A.NC", "C:\\NC\\A.NC: コピー元とコピー先が同じファイルです。"},
                   {"C:\\\x81\\B.NC", "reason with \"quotes\", a \\ and a tab\t/"}};
    copy.kept = {"D:\\DEST\\" + hyou + ".NC"};
    // The trailing blank is kept here to show that both writers treat it alike when the path is
    // looked up.
    copy.repeated = {"C:\\NC\\B.NC "};
    copy.listHost = "/home/ann/job.lst";
    copy.targetHost = "/srv/d/DEST";
    // The first entry has no target and no target host, the second has both but no host path, so
    // null and text are met in each of these places.
    copy.entries = {
        {2, "C:\\NC\\A.NC", "/home/ann/nc/a.nc", "failed", {}, {}},
        {3, "C:\\NC\\B.NC ;", std::nullopt, "copied", "D:\\DEST\\B.NC", "/srv/d/DEST/b.nc"}};
    cases.push_back({"a copy with failed, kept and repeated files", copy, 1});

    BatchReport join;
    join.command = "join";
    join.list = "C:\\ｼﾞｮﾌﾞ\\JOB.LST";
    join.target = "D:\\OUT.NC";
    join.files = 2;
    join.found = 2;
    join.joined = 1;
    // More than 32 bits hold (the unsigned limit is 4,294,967,295), so a byte count narrowed on
    // its way to the report would show.
    join.bytes = 5'000'000'000;
    join.emptyText = {"C:\\NC\\E.NC"};
    join.error = "すでにD:\\OUT.NCが有ります。";
    join.interrupted = true;
    cases.push_back({"an interrupted join with an error", join, 130});

    BatchReport verify;
    verify.command = "verify";
    verify.list = "C:\\A.LST";
    verify.target = "D:\\M3";
    verify.verified = {
        {"C:\\A\\O1.NC", "/srv/d/M3/o1.nc", VerifyState::SentFromOtherSource, "aa", "bb", "bb",
         "/home/ann/b/o1.nc", ""},
        {"C:\\A\\O2.NC", "/srv/d/M3/o2.nc", VerifyState::Same, "cc", "cc", "", "", ""},
        {"C:\\A\\O3.NC", "", VerifyState::Unreadable, "", "", "", "", "読み込めません"}};
    cases.push_back({"a verify with a file sent from another source", verify, 1});

    // The system's reasons come from the locale; one that is not UTF-8 still gives the same
    // report as Qt's reading of it.
    BatchReport odd = copy;
    // The literal is split after BF because the E of EUC is a hexadecimal digit and would be read
    // into the escape. The second reason is given its length, 10, since the NUL after three
    // characters would otherwise end it.
    odd.failed = {{"C:\\A.NC",
                   "\xEF\xBB\xBF"
                   "EUC \xC9\xD4\xC0\xB5 \xE6\x97 cut \xF0\x9F\x98"},
                  {"C:\\B.NC", std::string("nul\0inside", 10)}};
    // How many replacement characters a broken sequence turns into is a matter of the decoder, so
    // the expected number is whatever QString's own reading gives.
    odd.error = "\xC0\xAF overlong \xED\xA0\x80 surrogate \xF4\x90\x80\x80 beyond";
    cases.push_back({"reasons that are not valid UTF-8", odd, 2});
    return cases;
}

TEST(BatchReportJsonTest, reportIsWrittenByteForByteAsQtWroteIt)
{
    for (const ReportCase& c : reportCases())
        EXPECT_EQ(batchReportJson(c.report, c.exitCode), qtReportJson(c.report, c.exitCode))
            << c.name;
}

TEST(BatchReportJsonTest, anyBytesInPathsAndReasonsGiveQtsReport)
{
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round comes back with the same bytes on the next run.
    std::mt19937 random(16);
    const auto someBytes = [&] {
        // Lengths run from 0 to 11; the empty ones reach the rules that choose between null and
        // "".
        std::string bytes(random() % 12, '\0');
        // A quarter of the bytes are drawn from the control characters alone, which would
        // otherwise make up only one byte in eight. The rest may be anything, so broken UTF-8 and
        // cut code page 932 characters are frequent.
        for (char& b : bytes)
            b = static_cast<char>(random() % 4 == 0 ? random() % 0x20 : random() % 0x100);
        return bytes;
    };
    for (int round = 0; round < 2000; ++round) {
        BatchReport report;
        report.command = round % 2 == 0 ? "copy" : "join";
        report.list = someBytes();
        report.target = someBytes();
        report.missing = {someBytes()};
        report.failed = {{someBytes(), someBytes()}};
        report.kept = {someBytes()};
        report.emptyText = {someBytes()};
        report.repeated = {someBytes()};
        // Paths are read as code page 932 but host paths and the state as UTF-8, so the same kind
        // of random bytes tests both decoders within one entry.
        report.entries = {{1, someBytes(), someBytes(), someBytes(), someBytes(), someBytes()}};
        report.listHost = someBytes();
        report.error = someBytes();
        const std::string ours = batchReportJson(report, round % 3);
        // Stops at the first difference; the round number is enough to find the input again.
        ASSERT_EQ(ours, qtReportJson(report, round % 3)) << "round " << round;
    }
}

// The whole line is spelled out, so a renamed key, a null turned into "" or a lost final newline
// fails here even if the Qt reference was changed along with the writer.
TEST(BatchReportJsonTest, emptyCheckReadsAsScriptsExpect)
{
    BatchReport report;
    report.command = "check";
    // The 5C after 95 belongs to 表 and must not be escaped as a backslash; only the two separators
    // are doubled in the expected text.
    report.list = "C:\\NC\\\x95\x5C.LST";
    EXPECT_EQ(batchReportJson(report, 0),
              R"({"bytes":0,"command":"check","copied":0,"copiedFiles":[],"different":0,)"
              R"("emptyText":0,"emptyTextFiles":[],"error":null,"exitCode":0,"failed":0,)"
              R"("failedFiles":[],"files":0,"formatVersion":1,"found":0,"historyError":null,)"
              R"("interrupted":false,"joined":0,"joinedFiles":[],"kept":0,"keptFiles":[],)"
              R"("list":"C:\\NC\\表.LST","listHost":null,"listedFiles":[],"missing":0,)"
              R"("missingFiles":[],"recorded":false,"repeated":0,"repeatedFiles":[],"same":0,)"
              R"("sha256":null,"target":null,"targetHost":null,"verifiedFiles":[]})"
              "\n");
}

} // namespace
} // namespace vorpel::test
