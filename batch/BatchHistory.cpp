#include "batch/BatchHistory.h"

#include "batch/BatchOptions.h"
#include "batch/BatchReport.h"
#include "batch/BatchRun.h"
#include "batch/JsonText.h"
#include "batch/TerminalText.h"
#include "core/Cp932Text.h"
#include "core/Utf8Text.h"
#include "system/ArgumentPath.h"
#include "system/FileNamespace.h"
#include "system/PendingRecords.h"
#include "system/TransferHistory.h"
#include "system/UnusablePathError.h"
#include "system/VolumeIdentity.h"

#include "system/Cp932Codec.h"
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string_view>

namespace vorpel {
namespace {

std::string localTimeText(std::int64_t timeMs)
{
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string utcTimeText(std::int64_t timeMs)
{
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(timeMs % 1000));
    return std::string(text) + millis;
}

// Every text the history holds reaches the terminal with its control bytes made visible: a
// folder whose name holds a line feed cannot add a line, an escape sequence cannot colour it.
std::string shownText(const std::string& bytes)
{
    return escapeControls(bytes);
}

// Where a transfer's list or destination lies here, as the user finds it again later; the
// program path when it was not found here.
std::string shownPath(const std::string& hostPath, const std::string& programPath)
{
    return hostPath.empty() ? terminalText(programPath) : shownText(hostPath);
}

std::string hexOf(const std::string& bytes)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        hex.push_back(kHexDigits[static_cast<unsigned char>(c) >> 4]);
        hex.push_back(kHexDigits[static_cast<unsigned char>(c) & 0xF]);
    }
    return hex;
}

bool isAscii(const std::string& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The members of one JSON object, written straight into the document in the order given (the
// callers give their keys in byte order, as JsonObject writes them).
class JsonMembers {
public:
    explicit JsonMembers(std::string& json) : json_(json) { json_.push_back('{'); }

    void raw(std::string_view key, std::string_view value)
    {
        if (!first_)
            json_.push_back(',');
        first_ = false;
        json_.push_back('"');
        json_.append(key);
        json_ += "\":";
        json_.append(value);
    }
    void text(std::string_view key, std::string_view utf8Text) { raw(key, jsonString(utf8Text)); }
    void integer(std::string_view key, std::int64_t value) { raw(key, std::to_string(value)); }
    void optionalText(std::string_view key, const std::string& text)
    {
        raw(key, text.empty() ? std::string_view("null") : std::string_view(jsonString(text)));
    }

    // The host's bytes (paths, the user, the command line) as the UTF-8 they should be. Bytes
    // that are not UTF-8 become U+FFFD each, and key + "Hex" gives the bytes stored, so the
    // document is valid UTF-8 and still says exactly what was recorded.
    void hostBytes(const std::string& key, const std::string& bytes)
    {
        const std::string text = decodedUtf8(bytes);
        raw(key, jsonString(text));
        if (text != bytes)
            raw(key + "Hex", "\"" + hexOf(bytes) + "\"");
    }
    // A program path (code page 932) likewise: U+FFFD for each byte that forms no character, and
    // key + "Hex" whenever the text does not give back the very bytes stored.
    void programBytes(const std::string& key, const std::string& bytes)
    {
        if (isAscii(bytes)) {
            raw(key, jsonString(bytes));
            return;
        }
        const std::string decoded = cp932ToUtf8(bytes).value_or(std::string());
        const std::string text = withoutRawBytes(decoded);
        raw(key, jsonString(text));
        if (text != decoded || holdsWindowsOwnCodes(decoded)
            || utf8ToCp932(decoded).value_or(std::string()) != bytes)
            raw(key + "Hex", "\"" + hexOf(bytes) + "\"");
    }
    void damage(const RowDamage& damage)
    {
        if (damage.empty())
            return;
        std::vector<std::string> names;
        for (const std::string& name : damage)
            names.push_back(jsonString(name));
        raw("damaged", jsonArray(names));
    }

    void close() { json_.push_back('}'); }

private:
    // 0xA0 and 0xFD-0xFF, which Windows alone decodes (to U+F8F0-U+F8F3): a reader's own code
    // page 932 may not know them, so the bytes are given too.
    static bool holdsWindowsOwnCodes(const std::string& utf8)
    {
        for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
            if (utf8[i] == '\xEF' && utf8[i + 1] == '\xA3'
                && static_cast<unsigned char>(utf8[i + 2]) >= 0xB0
                && static_cast<unsigned char>(utf8[i + 2]) <= 0xB3)
                return true;
        }
        return false;
    }

    // The codec's raw-byte code points (U+F700 + byte) are its own: a reader gets U+FFFD.
    static std::string withoutRawBytes(const std::string& utf8)
    {
        std::string text;
        text.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
            if (lead == 0xEF && next >= 0x9C && next <= 0x9F && i + 2 < utf8.size()) {
                text += "\xEF\xBF\xBD";
                i += 2;
            } else {
                text.push_back(utf8[i]);
            }
        }
        return text;
    }

    std::string& json_;
    bool first_ = true;
};

// The members of a file, in key order.
void writeFileJson(std::string& json, const RecordedFile& file, const RowDamage& damage)
{
    JsonMembers members(json);
    members.damage(damage);
    members.integer("modifiedNs", file.modifiedNs);
    members.programBytes("path", file.programPath);
    members.optionalText("sha256", file.sha256);
    members.integer("size", static_cast<std::int64_t>(file.size));
    members.hostBytes("source", file.sourceHost);
    if (file.targetHost.empty())
        members.raw("target", "null");
    else
        members.hostBytes("target", file.targetHost);
    members.close();
}

// The members of a transfer, in key order; files: the members of its files, streamed in
// between by the caller (nothing when it gives none).
void writeTransferJson(std::string& json, const TransferRecord& record, const RowDamage& damage,
                       const std::function<void(std::string&)>& files)
{
    JsonMembers members(json);
    members.hostBytes("command", record.command);
    members.damage(damage);
    members.programBytes("destination", record.destinationProgram);
    members.hostBytes("destinationHost", record.destinationHost);
    members.optionalText("destinationSha256", record.destinationSha256);
    members.integer("fileCount", static_cast<std::int64_t>(record.fileCount));
    if (files) {
        members.raw("files", "");
        files(json);
    }
    members.integer("id", record.id);
    members.hostBytes("invocation", record.invocation);
    members.programBytes("list", record.listProgram);
    members.hostBytes("listHost", record.listHost);
    members.optionalText("listSha256", record.listSha256);
    members.hostBytes("machine", record.machine);
    members.text("time", utcTimeText(record.timeMs));
    members.hostBytes("user", record.user);
    members.close();
}

std::string lastName(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// One line of sha256sum's format. A name holding a backslash, a line feed or a carriage return
// is written the way sha256sum writes it, so that sha256sum -c reads it back: the line starts
// with "\" and those characters are escaped. Every other byte is the name's own.
std::string manifestLine(const std::string& sha256, const std::string& name)
{
    if (name.find_first_of("\\\n\r") == std::string::npos)
        return sha256 + "  " + name + "\n";
    std::string escaped;
    for (char c : name) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return "\\" + sha256 + "  " + escaped + "\n";
}

// What is wrong with a row, for standard error: the columns that could not be read.
std::string damageText(const RowDamage& damage)
{
    std::string text;
    for (const std::string& name : damage)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

struct HistoryRun {
    const BatchOptions& options;
    FileNamespace& files;
    const BatchEnvironment& env;

    // The reason on standard error and, for a script that asked for JSON, in its document.
    int fail(const std::string& message, int exitCode) const
    {
        env.err << "vorpel-batch: " << escapeControls(message) << std::endl;
        if (options.json) {
            JsonObject report;
            report.setJson("command", jsonString("history"));
            report.setJson("error", jsonString(decodedUtf8(message)));
            report.setInteger("exitCode", exitCode);
            report.setInteger("formatVersion", kBatchJsonFormat);
            env.out << report.text() << "\n";
        }
        return exitCode;
    }

    int usage(const std::string& message) const { return fail(message, kExitUsage); }

    // The host path a filter argument names: a host path as it is, a program path resolved.
    std::string hostOf(const std::string& argument) const
    {
        const std::string programPath = argumentProgramPath(files, argument);
        return files.resolve(programPath).value_or(std::string());
    }
};

// The three outputs of history, each written row by row as the history gives them: a million
// files are listed in the memory of one.
struct HistoryOutput {
    const HistoryRun& run;
    TransferHistory* history; // none: no history yet, nothing was ever recorded
    HistoryFilter filter;
    std::size_t pending; // records waiting in the pending file, not in what is listed

    std::ostream& out() const { return run.env.out; }

    // A damaged row is said on standard error, once for each row, and the run ends with
    // kExitIncomplete: what it holds is never passed on as true.
    void sayDamaged(std::int64_t transferId, const std::string& what, const RowDamage& damage) const
    {
        run.env.err << "vorpel-batch: 転送 #" << transferId << " の記録が壊れています"
                    << (what.empty() ? std::string() : " (" + shownText(what) + ")") << ": "
                    << damageText(damage) << std::endl;
    }

    // Writing stops once standard output is gone (a closed pipe): runBatch says so.
    bool writing() const { return static_cast<bool>(out()); }

    int transferListing() const
    {
        int exitCode = kExitDone;
        if (history)
            history->streamTransfers(
                filter, {[&](const TransferRecord& transfer, const RowDamage& damage) {
                    out() << "#" << transfer.id << "  " << localTimeText(transfer.timeMs) << "  "
                          << shownText(transfer.user) << "@" << shownText(transfer.machine) << "  "
                          << shownText(transfer.command) << "  "
                          << shownPath(transfer.listHost, transfer.listProgram) << " → "
                          << shownPath(transfer.destinationHost, transfer.destinationProgram);
                    // A machine's transfers name the machine, as --dest finds them.
                    if (transfer.command == "send" || transfer.command == "receive")
                        out() << " [" << shownText(transfer.destinationProgram) << "]";
                    out() << "  " << transfer.fileCount << " ファイル";
                    if (!damage.empty()) {
                        out() << "  [壊れた記録: " << damageText(damage) << "]";
                        sayDamaged(transfer.id, {}, damage);
                        exitCode = kExitIncomplete;
                    }
                    out() << "\n";
                    return writing();
                }});
        out().flush();
        return exitCode;
    }

    int fileListing() const
    {
        int exitCode = kExitDone;
        if (history)
            history->streamFileTransfers(
                filter,
                [&](const FileTransfer& entry, const RowDamage& transferDamage,
                    const RowDamage& fileDamage) {
                    const TransferRecord& transfer = entry.transfer;
                    // Where it went here, as the transfer listing shows it: the join's output, or
                    // the copy's target (their program paths are in --json).
                    const std::string where = transfer.command == "join"
                        ? shownPath(transfer.destinationHost, transfer.destinationProgram)
                        : shownText(entry.file.targetHost);
                    RowDamage damage = transferDamage;
                    damage.insert(damage.end(), fileDamage.begin(), fileDamage.end());
                    out() << localTimeText(transfer.timeMs) << "  #" << transfer.id << "  "
                          << shownText(transfer.command) << "  "
                          << (entry.file.sha256.empty() ? std::string(64, '-') : entry.file.sha256)
                          << "  " << terminalText(entry.file.programPath) << " → " << where;
                    if (!damage.empty()) {
                        out() << "  [壊れた記録: " << damageText(damage) << "]";
                        sayDamaged(transfer.id, entry.file.sourceHost, damage);
                        exitCode = kExitIncomplete;
                    }
                    out() << "\n";
                    return writing();
                });
        out().flush();
        return exitCode;
    }

    // The document's head; its list follows, then end(): exitCode comes last, once the rows
    // have told whether any was damaged.
    void beginJson(const char* listKey) const
    {
        out() << "{\"command\":\"history\",\"formatVersion\":" << kBatchJsonFormat
              << ",\"pending\":" << pending << ",\"" << listKey << "\":[";
    }
    int endJson(std::size_t damaged) const
    {
        const int exitCode = damaged == 0 ? kExitDone : kExitIncomplete;
        out() << "],\"damaged\":" << damaged << ",\"exitCode\":" << exitCode << "}\n";
        out().flush();
        return exitCode;
    }

    int transfersJson() const
    {
        beginJson("transfers");
        std::size_t damaged = 0;
        bool firstTransfer = true;
        bool firstFile = true;
        std::int64_t transferId = 0;
        std::string json;
        std::string tail; // the transfer's members after its files
        if (history)
            history->streamTransfers(filter,
                                     {[&](const TransferRecord& transfer, const RowDamage& damage) {
                                          if (!firstTransfer)
                                              out() << "]" << tail << ",";
                                          firstTransfer = false;
                                          firstFile = true;
                                          transferId = transfer.id;
                                          json.clear();
                                          // The members before the files go now, the rest after the last file.
                                          std::string head;
                                          writeTransferJson(head, transfer, damage,
                                                            [&](std::string& at) {
                                                                at.push_back('[');
                                                                json = at;
                                                                at.clear();
                                                            });
                                          tail = head;
                                          out() << json;
                                          if (!damage.empty()) {
                                              ++damaged;
                                              sayDamaged(transfer.id, {}, damage);
                                          }
                                          return writing();
                                      },
                                      [&](const RecordedFile& file, const RowDamage& damage) {
                                          json.clear();
                                          if (!firstFile)
                                              json.push_back(',');
                                          firstFile = false;
                                          writeFileJson(json, file, damage);
                                          out() << json;
                                          if (!damage.empty()) {
                                              ++damaged;
                                              sayDamaged(transferId, file.sourceHost, damage);
                                          }
                                          return writing();
                                      }});
        if (!firstTransfer)
            out() << "]" << tail;
        return endJson(damaged);
    }

    int fileJson() const
    {
        beginJson("files");
        std::size_t damaged = 0;
        bool first = true;
        std::string json;
        if (history)
            history->streamFileTransfers(
                filter,
                [&](const FileTransfer& entry, const RowDamage& transferDamage,
                    const RowDamage& fileDamage) {
                    json.clear();
                    if (!first)
                        json.push_back(',');
                    first = false;
                    // The transfer's members with the file's under "file", in key order.
                    std::string file;
                    writeFileJson(file, entry.file, fileDamage);
                    std::string transfer;
                    writeTransferJson(transfer, entry.transfer, transferDamage, {});
                    // "file" sorts between "destinationSha256" and "fileCount".
                    const std::size_t at = transfer.find(",\"fileCount\":");
                    json += transfer.substr(0, at) + ",\"file\":" + file + transfer.substr(at);
                    out() << json;
                    if (!transferDamage.empty() || !fileDamage.empty()) {
                        ++damaged;
                        RowDamage damage = transferDamage;
                        damage.insert(damage.end(), fileDamage.begin(), fileDamage.end());
                        sayDamaged(entry.transfer.id, entry.file.sourceHost, damage);
                    }
                    return writing();
                });
        return endJson(damaged);
    }

    // sha256sum's lines for the newest transfer the filter finds, each target once with the
    // digest of what was written to it last. A damaged digest, or none, is never written as a
    // line sha256sum would check: it is said on standard error and the exit code is 1.
    int manifest() const
    {
        HistoryFilter newest = filter;
        newest.limit = 1;
        if (history && !newest.fileNameKey.empty()) {
            std::optional<std::int64_t> id;
            history->streamFileTransfers(
                newest, [&](const FileTransfer& entry, const RowDamage&, const RowDamage&) {
                    id = entry.transfer.id;
                    return false;
                });
            newest = HistoryFilter{};
            newest.id = id.value_or(-1);
            newest.limit = 1;
        }
        struct Line {
            std::string sha256;
            std::string what; // for the messages: the target's host path
            RowDamage damage;
        };
        std::vector<std::string> names; // in the order first written
        std::map<std::string, Line> lines;
        std::optional<TransferRecord> transfer;
        RowDamage transferDamage;
        const auto take = [&](const std::string& name, Line line) {
            if (lines.find(name) == lines.end())
                names.push_back(name);
            lines[name] = std::move(line); // the later write is what the target holds
        };
        if (history)
            history->streamTransfers(
                newest,
                {[&](const TransferRecord& record, const RowDamage& damage) {
                     transfer = record;
                     transferDamage = damage;
                     if (record.command == "join")
                         take(lastName(record.destinationHost),
                              {record.destinationSha256, record.destinationHost, {}});
                     return true;
                 },
                 [&](const RecordedFile& file, const RowDamage& damage) {
                     // A join's files are its inputs: its output is the one target. Every
                     // other transfer (a copy, a send, a receive) names each file's target.
                     if (transfer->command == "join")
                         return true;
                     RowDamage fileDamage = damage;
                     if (file.targetHost.empty() && fileDamage.empty())
                         fileDamage.push_back("target_host");
                     take(lastName(file.targetHost),
                          {file.sha256, file.sourceHost, std::move(fileDamage)});
                     return true;
                 }});
        if (!transfer) {
            run.env.err << "vorpel-batch: 該当する転送が履歴に有りません。" << std::endl;
            return kExitIncomplete;
        }
        // A transfer whose own row cannot be read (which command, which destination) vouches
        // for none of its lines.
        if (!transferDamage.empty()) {
            sayDamaged(transfer->id, {}, transferDamage);
            return kExitIncomplete;
        }
        int exitCode = kExitDone;
        for (const std::string& name : names) {
            const Line& line = lines[name];
            if (!line.damage.empty()) {
                run.env.err << "vorpel-batch: " << shownText(line.what)
                            << ": 記録が壊れています: " << damageText(line.damage) << std::endl;
                exitCode = kExitIncomplete;
            } else if (line.sha256.empty()) {
                run.env.err << "vorpel-batch: " << shownText(line.what)
                            << ": SHA-256 が記録されていません。" << std::endl;
                exitCode = kExitIncomplete;
            } else if (run.env.outputIsTerminal) {
                // Shown to a person, not read by sha256sum: no byte may act on the terminal.
                out() << line.sha256 << "  " << shownText(name) << "\n";
            } else {
                out() << manifestLine(line.sha256, name);
            }
        }
        out().flush();
        return exitCode;
    }
};

} // namespace

namespace {

struct TimeFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool dateOnly = false;
};

// The numbers of "2026-12-01", "2026-12-01 14:30" or "2026-12-01T14:30:05", unchecked.
std::optional<TimeFields> timeFields(const std::string& text)
{
    TimeFields f;
    char separator = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &f.year, &f.month, &f.day, &used) == 3
        && static_cast<std::size_t>(used) == text.size()) {
        f.dateOnly = true;
        return f;
    }
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &f.year, &f.month, &f.day,
                    &separator, &f.hour, &f.minute, &f.second, &used)
            == 7
        && static_cast<std::size_t>(used) == text.size()) {
    } else if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%n", &f.year, &f.month, &f.day,
                           &separator, &f.hour, &f.minute, &used)
                   == 6
               && static_cast<std::size_t>(used) == text.size()) {
        f.second = 0;
    } else {
        return std::nullopt;
    }
    if (separator != ' ' && separator != 'T')
        return std::nullopt;
    return f;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A day the calendar has: mktime would move 31 February on to 3 March without a word.
bool dayExists(const TimeFields& f)
{
    return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= daysInMonth(f.year, f.month);
}

} // namespace

std::optional<long long> parseLocalTime(const std::string& text, bool endOfDay)
{
    const std::optional<TimeFields> fields = timeFields(text);
    if (!fields || !dayExists(*fields) || fields->hour > 23 || fields->minute > 59
        || fields->second > 60)
        return std::nullopt;
    std::tm local{};
    local.tm_year = fields->year - 1900;
    local.tm_mon = fields->month - 1;
    local.tm_mday = fields->day + (fields->dateOnly && endOfDay ? 1 : 0);
    local.tm_hour = fields->hour;
    local.tm_min = fields->minute;
    local.tm_sec = fields->second;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<long long>(seconds) * 1000;
}

std::string localTimeError(const std::string& option, const std::string& text)
{
    const std::optional<TimeFields> fields = timeFields(text);
    if (fields && fields->month >= 1 && fields->month <= 12 && !dayExists(*fields))
        return option + " の日付が有りません: " + text + " (" + std::to_string(fields->year)
            + " 年 " + std::to_string(fields->month) + " 月は "
            + std::to_string(daysInMonth(fields->year, fields->month)) + " 日までです)";
    return option + " の日時が読めません: " + text;
}

int runHistory(const BatchOptions& options, FileNamespace& files, const BatchEnvironment& env)
{
    const HistoryRun run{options, files, env};
    HistoryFilter filter;
    filter.id = options.transferId;
    if (!options.since.empty()) {
        filter.sinceMs = parseLocalTime(options.since, false);
        if (!filter.sinceMs)
            return run.usage(localTimeError("--since", options.since));
    }
    if (!options.until.empty()) {
        filter.untilMs = parseLocalTime(options.until, true);
        if (!filter.untilMs)
            return run.usage(localTimeError("--until", options.until));
    }
    try {
        if (!options.historyList.empty()) {
            filter.listHost = run.hostOf(options.historyList);
            if (filter.listHost.empty())
                filter.listHost = options.historyList; // a list since removed: its path as given
        }
        if (!options.historyDest.empty()) {
            filter.destinationHost = run.hostOf(options.historyDest);
            if (filter.destinationHost.empty()) {
                filter.destinationHost = options.historyDest;
                // Nothing of that name here: it may name a machine, whose sends and receives
                // are found by the profile's name. An existing folder keeps its meaning.
                filter.machineProfile = options.historyDest;
            }
            // What the destination is, found by any path that reaches it.
            filter.destinationIdentity =
                VolumeMap(SystemVolumeSource(), files.system()).identityOf(filter.destinationHost);
        }
        if (!options.historyFile.empty()) {
            const std::string programPath = argumentProgramPath(files, options.historyFile);
            filter.fileNameKey = fileNameKey(programPath);
            // With a folder: only that file, by its program path or where it lies now.
            if (cp932::findLastOf(programPath, "\\/:") != std::string::npos) {
                filter.fileProgramKey = cp932::upperCase(programPath);
                filter.fileHost = files.resolve(programPath).value_or(std::string());
            }
        }
    } catch (const UnusablePathError& error) {
        return run.usage(error.what());
    }

    std::unique_ptr<TransferHistory> history;
    const std::string path = env.history ? env.history->path : std::string();
    // An empty answer would read as "nothing was ever sent": the user must hear that the
    // history could not even be looked for.
    if (env.history && path.empty())
        return run.fail(kNoHistoryPlaceText, kExitIncomplete);
    try {
        if (env.history)
            history = TransferHistory::openForReading(*env.history);
    } catch (const HistoryError& error) {
        return run.fail("転送履歴を読めません。" + path + ": " + error.what(), kExitIncomplete);
    }
    // Records that wait to be added are not in what follows: the user hears how many there are.
    const std::size_t pending = countPendingRecords(path);
    if (pending > 0 && !options.json)
        env.err << "vorpel-batch: 転送履歴に加えられるのを待っている記録が " << pending
                << " 件有ります。(" << escapeControls(pendingPathOf(path)) << ")" << std::endl;

    try {
        const HistoryOutput output{run, history.get(), filter, pending};
        if (options.manifest)
            return output.manifest();
        if (!filter.fileNameKey.empty())
            return options.json ? output.fileJson() : output.fileListing();
        return options.json ? output.transfersJson() : output.transferListing();
    } catch (const HistoryError& error) {
        return run.fail("転送履歴を読めません。" + path + ": " + error.what(), kExitIncomplete);
    }
}

} // namespace vorpel
