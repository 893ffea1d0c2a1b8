// The --json report is written without Qt; scripts have read it as QJsonDocument wrote it in
// compact form. These tests build the same reports both ways and want the same bytes.
#include "batch/BatchReport.h"
#include "batch/JsonText.h"
#include "platform/Codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <random>

namespace vorpel::test {
namespace {

// The report as QJsonDocument writes it: the form scripts rely on.
QJsonArray qtPathArray(const std::vector<std::string>& programPaths)
{
    // Paths are held as CP932 bytes, so they are decoded here before Qt escapes them. No paths
    // give an empty array, never null.
    QJsonArray array;
    for (const std::string& path : programPaths)
        array.append(decodeCp932(path));
    return array;
}

// Each entry carries path, size and sha256; an empty digest becomes JSON null rather than an empty
// string. The caller asks for target only for copy, because a join writes all its files into one
// output.
QJsonArray qtSentFiles(const std::vector<SentFile>& sent, bool withTarget)
{
    QJsonArray array;
    for (const SentFile& file : sent) {
        QJsonObject entry;
        entry["path"] = decodeCp932(file.path);
        if (withTarget)
            entry["target"] = QString::fromStdString(file.target);
        entry["size"] = static_cast<qint64>(file.size);
        entry["sha256"] =
            file.sha256.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(file.sha256));
        array.append(entry);
    }
    return array;
}

// Builds the expected text from the same BatchReport that batchReportJson gets. QJsonObject keeps
// its members sorted by key, so the order of the assignments below does not matter; what matters
// is which members are present for which command.
std::string qtReportJson(const BatchReport& report, int exitCode)
{
    QJsonObject object;
    object["command"] = QString::fromStdString(report.command);
    object["list"] = decodeCp932(report.list);
    // A report without a target, such as a check, has no target member at all, while an empty
    // error is still written as null.
    if (!report.target.empty())
        object["target"] = decodeCp932(report.target);
    object["files"] = static_cast<qint64>(report.files);
    object["found"] = static_cast<qint64>(report.found);
    // The cast picks QJsonValue's 64-bit integer constructor; a plain size_t would be ambiguous
    // between its bool, int, qint64 and double ones.
    object["missing"] = static_cast<qint64>(report.missing.size());
    object["copied"] = static_cast<qint64>(report.copied);
    object["failed"] = static_cast<qint64>(report.failed.size());
    object["bytes"] = static_cast<qint64>(report.bytes);
    if (report.command == "copy")
        object["kept"] = static_cast<qint64>(report.kept.size());
    if (report.command == "join") {
        object["joined"] = static_cast<qint64>(report.joined);
        object["emptyText"] = static_cast<qint64>(report.emptyText.size());
        object["joinedFiles"] = qtSentFiles(report.sent, false);
        object["sha256"] = report.sha256.empty()
            ? QJsonValue()
            : QJsonValue(QString::fromStdString(report.sha256));
    }
    if (report.command == "copy")
        object["copiedFiles"] = qtSentFiles(report.sent, true);
    // A check sends nothing, so recorded and historyError appear for copy and join alone.
    if (report.command == "copy" || report.command == "join") {
        object["recorded"] = report.recorded;
        object["historyError"] = report.historyError.empty()
            ? QJsonValue()
            : QJsonValue(QString::fromStdString(report.historyError));
    }
    object["missingFiles"] = qtPathArray(report.missing);
    QJsonArray failed;
    for (const BatchFailure& failure : report.failed) {
        QJsonObject entry;
        entry["path"] = decodeCp932(failure.path);
        entry["reason"] = QString::fromStdString(failure.reason);
        failed.append(entry);
    }
    object["failedFiles"] = failed;
    if (report.command == "copy")
        object["keptFiles"] = qtPathArray(report.kept);
    if (report.command == "join")
        object["emptyTextFiles"] = qtPathArray(report.emptyText);
    object["error"] =
        report.error.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(report.error));
    object["interrupted"] = report.interrupted;
    object["exitCode"] = exitCode;
    // Compact form ends without a line break, so the newline that closes the report is added by
    // hand.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

// A string as QJsonDocument writes it, decoded from UTF-8 as QString reads it.
std::string qtJsonString(std::string_view utf8)
{
    // QJsonDocument takes only an object or an array at the top, so the string travels in an array
    // of one. For a the document is the five bytes ["a"], and dropping the first and last leaves
    // the three bytes "a" with its quotes.
    const QByteArray array =
        QJsonDocument(
            QJsonArray{QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))})
            .toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString(); // without the array's brackets
}

// Every control character, the characters JSON escapes and those it need not.
std::string everyAsciiCharacter()
{
    // Pushing each character keeps the NUL at the front, where a string literal read as a C string
    // would end at once.
    std::string text;
    for (int c = 0; c < 0x80; ++c)
        text.push_back(static_cast<char>(c));
    return text;
}

TEST(JsonTextTest, jsonString_escapesAsQtDoesForEveryAsciiCharacterAndWritesTheRestAsItIs)
{
    // Beside the escapes, the texts cover the empty string and characters of two, three and four
    // UTF-8 bytes, which must come out unescaped.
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

TEST(JsonTextTest, object_writesMembersInKeyOrderAsQtDoes)
{
    // The members are set out of key order on purpose, so text() must sort them. emptyText and
    // emptyTextFiles check that a key which is the beginning of another comes first.
    JsonObject object;
    object.setInteger("files", 3);
    object.setNull("error");
    object.setBool("interrupted", false);
    object.setJson("emptyTextFiles", jsonArray({}));
    object.setJson("emptyText", jsonArray({jsonString("a"), jsonString("b")}));
    // This is 2 to the 53rd plus 1; a writer that went through double would print a number ending
    // in 992.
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
    // The fixed text pins the format itself, so a change in how Qt writes would show up here too.
    EXPECT_EQ(object.text(),
              R"({"bytes":9007199254740993,"emptyText":["a","b"],"emptyTextFiles":[],)"
              R"("error":null,"exitCode":-1,"files":3,"interrupted":false})");
}

// The exit code stands beside the report because batchReportJson takes it as an argument of its
// own; name is printed when a case differs.
struct ReportCase {
    const char* name;
    BatchReport report;
    int exitCode;
};

std::vector<ReportCase> reportCases()
{
    // A path with this character must be decoded before it is escaped: escaping the raw bytes
    // would double the 0x5C and break the character.
    const std::string hyou = "\x95\x5C"; // "表": its trail byte is a backslash
    std::vector<ReportCase> cases;

    BatchReport check;
    check.command = "check";
    check.list = "C:\\NC\\JOB.LST";
    cases.push_back({"an empty check", check, 0});

    // The case above holds its own copy of check, so filling the report in further leaves that
    // case empty.
    check.files = 4;
    check.found = 2;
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
    // In the second path 0x81 and the backslash after it are one CP932 character, not a separator.
    // The reason mixes quotes, a backslash and a tab, which need escaping, with a slash, which
    // does not.
    copy.failed = {{"C:\\NC\\A.NC", "C:\\NC\\A.NC: コピー元とコピー先が同じファイルです。"},
                   {"C:\\\x81\\B.NC", "reason with \"quotes\", a \\ and a tab\t/"}};
    copy.kept = {"D:\\DEST\\" + hyou + ".NC"};
    cases.push_back({"a copy with failed and kept files", copy, 1});

    BatchReport join;
    join.command = "join";
    join.list = "C:\\ｼﾞｮﾌﾞ\\JOB.LST";
    join.target = "D:\\OUT.NC";
    join.files = 2;
    join.found = 2;
    join.joined = 1;
    // Larger than 32 bits can hold, so a narrowed byte count would show.
    join.bytes = 5'000'000'000;
    join.emptyText = {"C:\\NC\\E.NC"};
    join.error = "すでにD:\\OUT.NCが有ります。";
    join.interrupted = true;
    cases.push_back({"an interrupted join with an error", join, 130});

    // The system's reasons come from the locale; one that is not UTF-8 still gives the same
    // report as Qt's reading of it.
    BatchReport odd = copy;
    // The literal is split after \xBF because the E of EUC is a hex digit and would be read into
    // the escape. In the second reason the length 10 keeps the NUL and the six characters after
    // it.
    odd.failed = {{"C:\\A.NC",
                   "\xEF\xBB\xBF"
                   "EUC \xC9\xD4\xC0\xB5 \xE6\x97 cut \xF0\x9F\x98"},
                  {"C:\\B.NC", std::string("nul\0inside", 10)}};
    // Three sequences that look like UTF-8 but are invalid: a slash in two bytes, an encoded
    // surrogate, and a code point above U+10FFFF.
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
    // The seed is fixed and the standard defines the generator's sequence, so a failing round
    // comes back on the next run.
    std::mt19937 random(16);
    const auto someBytes = [&] {
        // Between 0 and 11 bytes. About a quarter of them are drawn from the control characters
        // alone, so that escapes are frequent; the others may be any byte, which often makes
        // invalid CP932 or UTF-8.
        std::string bytes(random() % 12, '\0');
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
        // kept belongs to copy and emptyText to join. Both are filled in every round, so each
        // round also checks that the other command's list is left out.
        report.kept = {someBytes()};
        report.emptyText = {someBytes()};
        report.error = someBytes();
        const std::string ours = batchReportJson(report, round % 3);
        ASSERT_EQ(ours, qtReportJson(report, round % 3)) << "round " << round;
    }
}

TEST(BatchReportJsonTest, emptyCheckReadsAsScriptsExpect)
{
    // Everything not set here keeps its default. The expected text shows what a check omits:
    // target, the kept and joined members, and the history ones.
    BatchReport report;
    report.command = "check";
    report.list = "C:\\NC\\\x95\x5C.LST";
    EXPECT_EQ(batchReportJson(report, 0),
              R"({"bytes":0,"command":"check","copied":0,"error":null,"exitCode":0,"failed":0,)"
              R"("failedFiles":[],"files":0,"found":0,"interrupted":false,"list":"C:\\NC\\表.LST",)"
              R"("missing":0,"missingFiles":[]})"
              "\n");
}

} // namespace
} // namespace vorpel::test
