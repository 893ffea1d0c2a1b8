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

} // namespace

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
