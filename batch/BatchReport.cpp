#include "batch/BatchReport.h"

#include "batch/JsonText.h"
#include "core/Utf8Text.h"
#include "system/Cp932Codec.h"

namespace vorpel {
namespace {

std::string pathValue(const std::string& programPath)
{
    return jsonString(terminalText(programPath));
}

// The program's own UTF-8 texts (messages, the system's reasons) as a reader takes them: a
// reason in another locale's encoding still gives valid JSON.
std::string textValue(const std::string& utf8Text)
{
    return jsonString(decodedUtf8(utf8Text));
}

std::string pathArray(const std::vector<std::string>& programPaths)
{
    std::vector<std::string> values;
    values.reserve(programPaths.size());
    for (const std::string& path : programPaths)
        values.push_back(pathValue(path));
    return jsonArray(values);
}

std::int64_t count(std::uint64_t n)
{
    return static_cast<std::int64_t>(n);
}

std::string sentFiles(const std::vector<SentFile>& sent, bool withTarget)
{
    std::vector<std::string> values;
    values.reserve(sent.size());
    for (const SentFile& file : sent) {
        JsonObject entry;
        entry.setJson("path", pathValue(file.path));
        if (withTarget)
            entry.setJson("target", jsonString(decodedUtf8(file.target)));
        entry.setInteger("size", count(file.size));
        if (file.sha256.empty())
            entry.setNull("sha256");
        else
            entry.setJson("sha256", jsonString(file.sha256));
        values.push_back(entry.text());
    }
    return jsonArray(values);
}

std::string optionalText(const std::string& text)
{
    return text.empty() ? std::string("null") : textValue(text);
}

std::string verifiedFiles(const std::vector<VerifiedFile>& verified)
{
    std::vector<std::string> values;
    values.reserve(verified.size());
    for (const VerifiedFile& file : verified) {
        JsonObject entry;
        entry.setJson("path", pathValue(file.path));
        entry.setJson("target",
                      file.target.empty() ? std::string("null")
                                          : jsonString(decodedUtf8(file.target)));
        entry.setJson("state", jsonString(verifyStateKey(file.state)));
        entry.setJson("sourceSha256", optionalText(file.sourceSha256));
        entry.setJson("targetSha256", optionalText(file.targetSha256));
        entry.setJson("sentSha256", optionalText(file.sentSha256));
        if (!file.reason.empty())
            entry.setJson("reason", textValue(file.reason));
        values.push_back(entry.text());
    }
    return jsonArray(values);
}

} // namespace

const char* verifyStateKey(VerifyState state)
{
    switch (state) {
    case VerifyState::Same:
        return "same";
    case VerifyState::Missing:
        return "missing";
    case VerifyState::ChangedAtDestination:
        return "changedAtDestination";
    case VerifyState::ChangedAtSource:
        return "changedAtSource";
    case VerifyState::ChangedOnBothSides:
        return "changedOnBothSides";
    case VerifyState::NeverSent:
        return "differentNeverSent";
    case VerifyState::Unreadable:
        return "unreadable";
    }
    return "";
}

std::string verifyStateText(VerifyState state)
{
    switch (state) {
    case VerifyState::Same:
        return "同じです。";
    case VerifyState::Missing:
        return "コピー先に有りません。";
    case VerifyState::ChangedAtDestination:
        return "送った後にコピー先で変更されています。";
    case VerifyState::ChangedAtSource:
        return "送った後にコピー元で変更されています。";
    case VerifyState::ChangedOnBothSides:
        return "送った後にコピー元とコピー先の両方で変更されています。";
    case VerifyState::NeverSent:
        return "違います。Vorpel で送った記録が有りません。";
    case VerifyState::Unreadable:
        return "読み込めません。";
    }
    return {};
}

std::string terminalText(const std::string& programPath)
{
    // Decoding never fails: a byte that forms no character decodes to its raw-byte code point.
    return cp932ToUtf8(programPath).value_or(std::string());
}

std::string batchReportJson(const BatchReport& report, int exitCode)
{
    JsonObject object;
    object.setJson("command", textValue(report.command));
    object.setJson("list", pathValue(report.list));
    if (!report.target.empty())
        object.setJson("target", pathValue(report.target));
    object.setInteger("files", count(report.files));
    object.setInteger("found", count(report.found));
    object.setInteger("missing", count(report.missing.size()));
    object.setInteger("copied", count(report.copied));
    object.setInteger("failed", count(report.failed.size()));
    object.setInteger("bytes", count(report.bytes));
    if (report.command == "copy")
        object.setInteger("kept", count(report.kept.size()));
    if (report.command == "join") {
        object.setInteger("joined", count(report.joined));
        object.setInteger("emptyText", count(report.emptyText.size()));
        object.setJson("joinedFiles", sentFiles(report.sent, false));
        object.setJson("sha256", optionalText(report.sha256));
    }
    if (report.command == "copy")
        object.setJson("copiedFiles", sentFiles(report.sent, true));
    if (report.command == "copy" || report.command == "join") {
        object.setBool("recorded", report.recorded);
        object.setJson("historyError", optionalText(report.historyError));
    }
    if (report.command == "verify") {
        object.setJson("verifiedFiles", verifiedFiles(report.verified));
        std::size_t same = 0;
        for (const VerifiedFile& file : report.verified)
            same += file.state == VerifyState::Same ? 1 : 0;
        object.setInteger("same", count(same));
        object.setInteger("different", count(report.verified.size() - same));
    }
    object.setJson("missingFiles", pathArray(report.missing));
    std::vector<std::string> failed;
    for (const BatchFailure& failure : report.failed) {
        JsonObject entry;
        entry.setJson("path", pathValue(failure.path));
        entry.setJson("reason", textValue(failure.reason));
        failed.push_back(entry.text());
    }
    object.setJson("failedFiles", jsonArray(failed));
    if (report.command == "copy")
        object.setJson("keptFiles", pathArray(report.kept));
    if (report.command == "join")
        object.setJson("emptyTextFiles", pathArray(report.emptyText));
    if (report.error.empty())
        object.setNull("error");
    else
        object.setJson("error", textValue(report.error));
    object.setBool("interrupted", report.interrupted);
    object.setInteger("exitCode", exitCode);
    return object.text() + "\n";
}

} // namespace vorpel
