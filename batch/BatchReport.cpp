#include "batch/BatchReport.h"

#include "platform/Codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorpel {
namespace {

QString pathValue(const std::string& programPath)
{
    return decodeCp932(programPath);
}

QJsonArray pathArray(const std::vector<std::string>& programPaths)
{
    QJsonArray array;
    for (const std::string& path : programPaths)
        array.append(pathValue(path));
    return array;
}

} // namespace

std::string terminalText(const std::string& programPath)
{
    if (std::optional<std::string> utf8 = cp932ToUtf8(programPath))
        return std::move(*utf8);
    return decodeCp932(programPath).toStdString();
}

std::string batchReportJson(const BatchReport& report, int exitCode)
{
    QJsonObject object;
    object["command"] = QString::fromStdString(report.command);
    object["list"] = pathValue(report.list);
    if (!report.target.empty())
        object["target"] = pathValue(report.target);
    object["files"] = static_cast<qint64>(report.files);
    object["found"] = static_cast<qint64>(report.found);
    object["missing"] = static_cast<qint64>(report.missing.size());
    object["copied"] = static_cast<qint64>(report.copied);
    object["failed"] = static_cast<qint64>(report.failed.size());
    object["bytes"] = static_cast<qint64>(report.bytes);
    if (report.command == "copy")
        object["kept"] = static_cast<qint64>(report.kept.size());
    if (report.command == "join") {
        object["joined"] = static_cast<qint64>(report.joined);
        object["emptyText"] = static_cast<qint64>(report.emptyText.size());
    }
    object["missingFiles"] = pathArray(report.missing);
    QJsonArray failed;
    for (const BatchFailure& failure : report.failed) {
        QJsonObject entry;
        entry["path"] = pathValue(failure.path);
        entry["reason"] = QString::fromStdString(failure.reason);
        failed.append(entry);
    }
    object["failedFiles"] = failed;
    if (report.command == "copy")
        object["keptFiles"] = pathArray(report.kept);
    if (report.command == "join")
        object["emptyTextFiles"] = pathArray(report.emptyText);
    object["error"] =
        report.error.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(report.error));
    object["interrupted"] = report.interrupted;
    object["exitCode"] = exitCode;
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

} // namespace vorpel
