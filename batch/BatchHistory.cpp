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

#include <cstdio>
#include <ctime>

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

std::string hostText(const std::string& hostPath)
{
    return decodedUtf8(hostPath);
}

// Where a transfer's list or destination lies here, as the user finds it again later; the
// program path when it was not found here.
std::string shownPath(const std::string& hostPath, const std::string& programPath)
{
    return hostPath.empty() ? terminalText(programPath) : hostText(hostPath);
}

std::string optionalJson(const std::string& text)
{
    return text.empty() ? std::string("null") : jsonString(text);
}

std::string fileJson(const RecordedFile& file)
{
    JsonObject entry;
    entry.setJson("path", jsonString(terminalText(file.programPath)));
    entry.setJson("source", jsonString(hostText(file.sourceHost)));
    entry.setJson("target",
                  file.targetHost.empty() ? std::string("null")
                                          : jsonString(hostText(file.targetHost)));
    entry.setInteger("size", static_cast<std::int64_t>(file.size));
    entry.setInteger("modifiedNs", file.modifiedNs);
    entry.setJson("sha256", optionalJson(file.sha256));
    return entry.text();
}

JsonObject transferJson(const TransferRecord& record)
{
    JsonObject entry;
    entry.setInteger("id", record.id);
    entry.setJson("time", jsonString(utcTimeText(record.timeMs)));
    entry.setJson("user", jsonString(decodedUtf8(record.user)));
    entry.setJson("machine", jsonString(decodedUtf8(record.machine)));
    entry.setJson("command", jsonString(record.command));
    entry.setJson("invocation", jsonString(decodedUtf8(record.invocation)));
    entry.setJson("list", jsonString(terminalText(record.listProgram)));
    entry.setJson("listHost", jsonString(hostText(record.listHost)));
    entry.setJson("listSha256", optionalJson(record.listSha256));
    entry.setJson("destination", jsonString(terminalText(record.destinationProgram)));
    entry.setJson("destinationHost", jsonString(hostText(record.destinationHost)));
    entry.setJson("destinationSha256", optionalJson(record.destinationSha256));
    entry.setInteger("fileCount", static_cast<std::int64_t>(record.fileCount));
    return entry;
}

std::string lastName(const std::string& hostPath)
{
    const std::size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// One line of sha256sum's format. A name holding a backslash or a line feed is written the way
// sha256sum writes it: the line starts with "\" and those characters are escaped.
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

struct HistoryRun {
    const BatchOptions& options;
    FileNamespace& files;
    const BatchEnvironment& env;

    // The reason on standard error and, for a script that asked for JSON, in its document.
    int fail(const std::string& message, int exitCode) const
    {
        env.err << "vorpel-batch: " << message << std::endl;
        if (options.json) {
            JsonObject report;
            report.setJson("command", jsonString("history"));
            report.setJson("error", jsonString(message));
            report.setInteger("exitCode", exitCode);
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
            if (filter.destinationHost.empty())
                filter.destinationHost = options.historyDest;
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
        if (options.manifest) {
            filter.limit = 1;
            std::vector<TransferRecord> found;
            if (history && !filter.fileNameKey.empty()) {
                const std::vector<FileTransfer> sent = history->fileTransfers(filter);
                if (!sent.empty()) {
                    HistoryFilter byId;
                    byId.id = sent.front().transfer.id;
                    found = history->transfers(byId, true);
                }
            } else if (history) {
                found = history->transfers(filter, true);
            }
            if (found.empty()) {
                env.err << "vorpel-batch: 該当する転送が履歴に有りません。" << std::endl;
                return kExitIncomplete;
            }
            const TransferRecord& transfer = found.front();
            int exitCode = kExitDone;
            auto unhashed = [&](const std::string& what) {
                env.err << "vorpel-batch: " << what << ": SHA-256 が記録されていません。"
                        << std::endl;
                exitCode = kExitIncomplete;
            };
            if (transfer.command == "join") {
                if (transfer.destinationSha256.empty())
                    unhashed(hostText(transfer.destinationHost));
                else
                    env.out << manifestLine(transfer.destinationSha256,
                                            lastName(transfer.destinationHost));
            } else {
                for (const RecordedFile& file : transfer.files) {
                    if (file.sha256.empty())
                        unhashed(hostText(file.targetHost));
                    else
                        env.out << manifestLine(file.sha256, lastName(file.targetHost));
                }
            }
            env.out.flush();
            return exitCode;
        }

        if (!filter.fileNameKey.empty()) {
            const std::vector<FileTransfer> found =
                history ? history->fileTransfers(filter) : std::vector<FileTransfer>{};
            if (options.json) {
                std::vector<std::string> values;
                for (const FileTransfer& entry : found) {
                    JsonObject object = transferJson(entry.transfer);
                    object.setJson("file", fileJson(entry.file));
                    values.push_back(object.text());
                }
                JsonObject report;
                report.setJson("command", jsonString("history"));
                report.setJson("files", jsonArray(values));
                report.setInteger("pending", static_cast<std::int64_t>(pending));
                report.setInteger("exitCode", kExitDone);
                env.out << report.text() << "\n";
            } else {
                for (const FileTransfer& entry : found) {
                    const TransferRecord& transfer = entry.transfer;
                    // Where it went here, as the transfer listing shows it: the join's
                    // output, or the copy's target (their program paths are in --json).
                    const std::string where = transfer.command == "join"
                        ? shownPath(transfer.destinationHost, transfer.destinationProgram)
                        : hostText(entry.file.targetHost);
                    env.out << localTimeText(transfer.timeMs) << "  #" << transfer.id << "  "
                            << transfer.command << "  "
                            << (entry.file.sha256.empty() ? std::string(64, '-')
                                                          : entry.file.sha256)
                            << "  " << terminalText(entry.file.programPath) << " → " << where
                            << "\n";
                }
            }
            env.out.flush();
            return kExitDone;
        }

        const std::vector<TransferRecord> found =
            history ? history->transfers(filter, options.json) : std::vector<TransferRecord>{};
        if (options.json) {
            std::vector<std::string> values;
            for (const TransferRecord& transfer : found) {
                JsonObject object = transferJson(transfer);
                std::vector<std::string> fileValues;
                for (const RecordedFile& file : transfer.files)
                    fileValues.push_back(fileJson(file));
                object.setJson("files", jsonArray(fileValues));
                values.push_back(object.text());
            }
            JsonObject report;
            report.setJson("command", jsonString("history"));
            report.setJson("transfers", jsonArray(values));
            report.setInteger("pending", static_cast<std::int64_t>(pending));
            report.setInteger("exitCode", kExitDone);
            env.out << report.text() << "\n";
        } else {
            for (const TransferRecord& transfer : found)
                env.out << "#" << transfer.id << "  " << localTimeText(transfer.timeMs) << "  "
                        << decodedUtf8(transfer.user) << "@" << decodedUtf8(transfer.machine)
                        << "  " << transfer.command << "  "
                        << shownPath(transfer.listHost, transfer.listProgram) << " → "
                        << shownPath(transfer.destinationHost, transfer.destinationProgram) << "  "
                        << transfer.fileCount << " ファイル\n";
        }
        env.out.flush();
        return kExitDone;
    } catch (const HistoryError& error) {
        return run.fail("転送履歴を読めません。" + path + ": " + error.what(), kExitIncomplete);
    }
}

} // namespace vorpel
