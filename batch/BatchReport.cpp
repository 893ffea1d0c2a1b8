/*
 * Turns a finished BatchReport into the one-line JSON object of --json, and supplies the words for
 * verify states and the trimming of program paths. batchReportJson writes the keys in a fixed
 * order and leaves each value to a small helper chosen by its encoding: pathValue for code page
 * 932 program paths, textValue and hostValue for UTF-8. Picking the wrong helper garbles Japanese
 * names. Nothing here changes the report or touches the disk.
 */
#include "batch/BatchReport.h"
#include "core/PathText.h"

#include "batch/JsonText.h"
#include "core/Utf8Text.h"
#include "system/Cp932Codec.h"
#include "core/Cp932Text.h"

namespace vorpel {
namespace {

// Takes a program path in code page 932, never a host path. The path is trimmed while still in
// that encoding and only then converted and quoted; an empty one becomes null.
std::string pathValue(const std::string& programPath)
{
    if (programPath.empty())
        return "null";
    // Decoding never fails: a byte that forms no character decodes to its raw-byte code point.
    // JSON escapes control characters itself, so a script gets the name as it is.
    return jsonString(cp932ToUtf8(lookedUpProgramPath(programPath)).value_or(std::string()));
}

// The program's own UTF-8 texts (messages, the system's reasons, host paths) as a reader takes
// them: a reason in another locale's encoding still gives valid JSON.
std::string textValue(const std::string& utf8Text)
{
    return jsonString(decodedUtf8(utf8Text));
}

// Null is for a path that was never resolved; an optional that holds an empty string would still
// come out as "".
std::string hostValue(const std::optional<std::string>& hostPath)
{
    return hostPath ? textValue(*hostPath) : "null";
}

std::string pathArray(const std::vector<std::string>& programPaths)
{
    std::vector<std::string> values;
    values.reserve(programPaths.size());
    for (const std::string& path : programPaths)
        values.push_back(pathValue(path));
    return jsonArray(values);
}

// Gives the JSON writer the signed type it is called with, for sizes and counters alike.
std::int64_t count(std::uint64_t n)
{
    return static_cast<std::int64_t>(n);
}

// Keeps the order of the list. An entry without a target, as for a check, has null for both
// "target" and "targetHost".
std::string entryArray(const std::vector<BatchEntry>& entries)
{
    std::vector<std::string> values;
    values.reserve(entries.size());
    for (const BatchEntry& entry : entries) {
        JsonObject object;
        object.setInteger("line", count(entry.line));
        object.setJson("path", pathValue(entry.path));
        object.setJson("hostPath", hostValue(entry.hostPath));
        object.setJson("state", textValue(entry.state));
        object.setJson("target", pathValue(entry.target));
        object.setJson("targetHost", hostValue(entry.targetHost));
        values.push_back(object.text());
    }
    return jsonArray(values);
}

// The targets of a copy are host paths in UTF-8, so they skip pathValue, unlike the source path
// beside them. For a join the "target" key is left out altogether, since withTarget is false.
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
        // An empty digest means the file could not be hashed, which null tells apart from a real
        // value.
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

// The digests and the sending source are null when unknown, but "reason" is different: its key
// appears only when there is a reason, so a reader must not expect it in each element.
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
        entry.setJson("sentSource",
                      file.sentSource.empty() ? std::string("null")
                                              : jsonString(decodedUtf8(file.sentSource)));
        if (!file.reason.empty())
            entry.setJson("reason", textValue(file.reason));
        values.push_back(entry.text());
    }
    return jsonArray(values);
}

} // namespace

// These strings are part of the JSON contract, so they stay as they are even if an enumerator is
// renamed. NeverSent already differs from its key, "differentNeverSent". The switch has no
// default, which lets a compiler warn about a state added without a key.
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
    case VerifyState::SentFromOtherSource:
        return "sentFromOtherSource";
    }
    return "";
}

// Wording for people, free to change, unlike the keys above; a new state needs an entry in both
// functions.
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
    case VerifyState::SentFromOtherSource:
        return "コピー先は送った時のままですが、別のコピー元のファイルから送られたものです。";
    }
    return {};
}

// Only the last name is trimmed; folders before it stay as written. For "C:\NC\A.NC " the name
// "A.NC " starts at 6 and its last kept character is at 3, so the first 6 + 3 + 1 = 10 characters
// remain: "C:\NC\A.NC".
std::string lookedUpProgramPath(std::string_view programPath)
{
    const std::string_view name = fileNameOfProgramPath(programPath);
    const std::size_t nameStart = programPath.size() - name.size();
    // "." and ".." name folders, and trimming would eat them whole.
    if (name == "." || name == "..")
        return std::string(programPath);
    // Blanks and dots are never the trail byte of a double-byte character.
    const std::size_t kept = name.find_last_not_of(" .");
    // Reached when the name is empty, as after a closing backslash, or holds only blanks and dots;
    // cutting there would leave the folder's path in place of the one given.
    if (kept == std::string_view::npos)
        return std::string(programPath);
    return std::string(programPath.substr(0, nameStart + kept + 1));
}

// Works for a run stopped at any point, because members not yet filled have a null, zero or empty
// form. The exit code is passed in since the report does not hold it.
std::string batchReportJson(const BatchReport& report, int exitCode)
{
    JsonObject object;
    object.setInteger("formatVersion", kBatchJsonFormat);
    object.setJson("command", report.command.empty() ? "null" : textValue(report.command));
    // The resolved path is preferred; the one given on the command line is used when the run ended
    // before resolving it.
    object.setJson("list", pathValue(report.listPath.empty() ? report.list : report.listPath));
    object.setJson("listHost", hostValue(report.listHost));
    object.setJson("target",
                   pathValue(report.targetPath.empty() ? report.target : report.targetPath));
    object.setJson("targetHost", hostValue(report.targetHost));
    object.setInteger("files", count(report.files));
    object.setInteger("found", count(report.found));
    object.setInteger("missing", count(report.missing.size()));
    object.setInteger("copied", count(report.copied));
    object.setInteger("failed", count(report.failed.size()));
    object.setInteger("bytes", count(report.bytes));
    object.setInteger("kept", count(report.kept.size()));
    object.setInteger("repeated", count(report.repeated.size()));
    object.setInteger("joined", count(report.joined));
    object.setInteger("emptyText", count(report.emptyText.size()));
    // The digests: every key is present for every command, empty where it does not apply.
    const bool copy = report.command == "copy";
    const bool join = report.command == "join";
    // Both keys draw on report.sent, and the command decides which one gets it. Any other command
    // writes two empty arrays.
    object.setJson("copiedFiles", sentFiles(copy ? report.sent : std::vector<SentFile>{}, true));
    object.setJson("joinedFiles", sentFiles(join ? report.sent : std::vector<SentFile>{}, false));
    object.setJson("sha256", optionalText(report.sha256));
    object.setBool("recorded", report.recorded);
    object.setJson("historyError", optionalText(report.historyError));
    object.setJson("verifiedFiles", verifiedFiles(report.verified));
    std::size_t same = 0;
    for (const VerifiedFile& file : report.verified)
        same += file.state == VerifyState::Same ? 1 : 0;
    object.setInteger("same", count(same));
    // Everything that is not Same counts as different, including missing and unreadable files: 5
    // verified files with 3 the same give "different" 2.
    object.setInteger("different", count(report.verified.size() - same));
    object.setJson("missingFiles", pathArray(report.missing));
    std::vector<std::string> failed;
    for (const BatchFailure& failure : report.failed) {
        JsonObject entry;
        entry.setJson("path", pathValue(failure.path));
        entry.setJson("hostPath", hostValue(failure.hostPath));
        entry.setJson("reason", textValue(failure.reason));
        failed.push_back(entry.text());
    }
    object.setJson("failedFiles", jsonArray(failed));
    object.setJson("keptFiles", pathArray(report.kept));
    object.setJson("repeatedFiles", pathArray(report.repeated));
    object.setJson("emptyTextFiles", pathArray(report.emptyText));
    object.setJson("listedFiles", entryArray(report.entries));
    if (report.error.empty())
        object.setNull("error");
    else
        object.setJson("error", textValue(report.error));
    object.setBool("interrupted", report.interrupted);
    object.setInteger("exitCode", exitCode);
    // These values are already JSON and go in unquoted, so whoever fills commandJson must have
    // escaped them. They come last, sorted by key as the map holds them.
    for (const auto& [key, json] : report.commandJson)
        object.setJson(key, json);
    return object.text() + "\n";
}

} // namespace vorpel
