// A real vorpel-batch copy stopped part way, by each signal that would end it and by SIGKILL,
// and one run while another program holds the history's database locked: the history holds
// exactly the files the copy wrote, and nothing it did not.
#include "system/EndingSignals.h"
#include "system/PendingRecords.h"
#include "system/TransferHistory.h"
#include "tests/support/TempTree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gmock/gmock.h>
#include <set>
#include <thread>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

constexpr int kSmallFiles = 3;
constexpr int kLargeFiles = 4;
constexpr std::size_t kLargeSize = std::size_t{48} << 20; // long enough to stop the copy in

class BatchRecordProcessTest : public ::testing::Test {
protected:
    BatchRecordProcessTest()
    {
        program = tree.root() / "prog" / "vorpel-batch";
        tree.mkdir("prog");
        fs::copy_file(VORPEL_BATCH_EXECUTABLE, program);
        tree.write("prog/vorpel.INI", "[Drives]\r\nD=" + (tree.root() / "d").string() + "\r\n");
    }

    // Small files first, then large ones: the copy is stopped while it writes a large one.
    void makeJob()
    {
        std::string list;
        for (int i = 1; i <= kSmallFiles; ++i) {
            tree.write("d/nc/s" + std::to_string(i) + ".nc", "S" + std::to_string(i) + "\r\n");
            list += "FILE=D:\\NC\\S" + std::to_string(i) + ".NC\r\n";
        }
        const std::string large(kLargeSize, 'L');
        for (int i = 1; i <= kLargeFiles; ++i) {
            tree.write("d/nc/l" + std::to_string(i) + ".nc", large);
            list += "FILE=D:\\NC\\L" + std::to_string(i) + ".NC\r\n";
        }
        tree.write("job.lst", list);
    }

    void prepare(QProcess& process) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_STATE_HOME"),
                   QString::fromStdString((tree.root() / "state").string()));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(tree.root().string()));
    }

    std::pair<int, std::string> run(const QStringList& args) const
    {
        QProcess process;
        prepare(process);
        process.start(QString::fromStdString(program.string()), args);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardError().toStdString()};
    }

    HistoryPlace place() const
    {
        return HistoryPlace{(tree.root() / "state/vorpel/history.sqlite3").string()};
    }

    // The names of the files the history says were copied into folder.
    std::set<std::string> recordedIn(const std::string& destinationProgram) const
    {
        std::set<std::string> names;
        const auto history = TransferHistory::openForReading(place());
        if (!history)
            return names;
        for (const TransferRecord& transfer : history->transfers({}, true)) {
            if (transfer.destinationProgram != destinationProgram)
                continue;
            for (const RecordedFile& file : transfer.files)
                names.insert(fs::path(file.targetHost).filename().string());
        }
        return names;
    }

    // The whole targets in folder and, apart, the temporaries left in it.
    static std::pair<std::set<std::string>, std::set<std::string>> contentsOf(
        const fs::path& folder)
    {
        std::set<std::string> targets;
        std::set<std::string> temporaries;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            (name.front() == '.' ? temporaries : targets).insert(name);
        }
        return {targets, temporaries};
    }

    TempTree tree;
    fs::path program;
};

TEST_F(BatchRecordProcessTest, copyStoppedByAnySignal_recordsExactlyTheFilesWritten)
{
    makeJob();
    std::vector<int> stopping(kEndingSignals.begin(), kEndingSignals.end());
    stopping.push_back(SIGKILL);
    for (const int signalNumber : stopping) {
        SCOPED_TRACE(strsignal(signalNumber));
        const std::string folder = "dest" + std::to_string(signalNumber);
        tree.mkdir("d/" + folder);
        const fs::path destination = tree.root() / "d" / folder;
        QProcess process;
        prepare(process);
        process.start(QString::fromStdString(program.string()),
                      {"copy", "job.lst", QString::fromStdString("D:\\" + folder)});
        ASSERT_TRUE(process.waitForStarted());
        // Stopped once the small files are there, while the large ones are written.
        while (!fs::exists(destination / ("s" + std::to_string(kSmallFiles) + ".nc"))
               && process.state() == QProcess::Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);
        ASSERT_TRUE(process.waitForFinished(120000));

        const auto [targets, temporaries] = contentsOf(destination);
        EXPECT_GE(targets.size(), static_cast<std::size_t>(kSmallFiles));
        EXPECT_LT(targets.size(), static_cast<std::size_t>(kSmallFiles + kLargeFiles))
            << "the copy ended before the signal came";
        const std::set<std::string> recorded = recordedIn("D:\\" + folder);
        if (signalNumber == SIGKILL) {
            // Killed between a file's rename and its record, only the files still in flight
            // are missing: the one just written and the one before it, whose digest the other
            // core may still be taking (two files are hashed at once). Never one that is not
            // there.
            EXPECT_TRUE(
                std::includes(targets.begin(), targets.end(), recorded.begin(), recorded.end()));
            EXPECT_LE(targets.size() - recorded.size(), 2u);
            EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
            // What a killed run could not remove, a later copy into the folder does (one that
            // started after the temporary was last written: it is made older here so that the
            // next run counts as later whatever the clock's grain).
            for (const std::string& name : temporaries)
                fs::last_write_time(destination / name,
                                    fs::last_write_time(destination / name)
                                        - std::chrono::hours(1));
            ASSERT_EQ(run({"copy", "job.lst", QString::fromStdString("D:\\" + folder), "--replace"})
                          .first,
                      0);
            EXPECT_EQ(contentsOf(destination).second, std::set<std::string>{});
        } else {
            EXPECT_EQ(recorded, targets);
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 128 + signalNumber);
            EXPECT_EQ(temporaries, std::set<std::string>{});
            EXPECT_THAT(process.readAllStandardError().toStdString(), HasSubstr("中断しました。"));
        }
        fs::remove_all(destination);
    }
}

TEST_F(BatchRecordProcessTest, historyLockedByAnotherProgram_recordGoesPendingAndTheNextRunAddsIt)
{
    tree.write("d/nc/a.nc", "a1\r\n");
    tree.write("d/nc/b.nc", "b1\r\n");
    tree.write("job.lst", "FILE=D:\\NC\\A.NC\r\nFILE=D:\\NC\\B.NC\r\n");
    tree.mkdir("d/first");
    tree.mkdir("d/locked");
    tree.mkdir("d/after");
    ASSERT_EQ(run({"copy", "job.lst", "D:\\FIRST"}).first, 0); // the database exists

    QProcess locker;
    locker.start(QStringLiteral("sqlite3"), {QString::fromStdString(place().path)});
    ASSERT_TRUE(locker.waitForStarted()) << "sqlite3 is needed to hold the lock";
    locker.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    std::string answer;
    while (answer.find("locked") == std::string::npos && locker.waitForReadyRead(30000))
        answer += locker.readAllStandardOutput().toStdString();
    ASSERT_THAT(answer, HasSubstr("locked"));

    const auto [lockedExit, lockedErr] = run({"copy", "job.lst", "D:\\LOCKED"});
    EXPECT_EQ(lockedExit, 0) << lockedErr;
    EXPECT_EQ(tree.read("d/locked/b.nc"), "b1\r\n");
    EXPECT_THAT(lockedErr, HasSubstr("転送履歴に今は書き込めません。"));
    EXPECT_THAT(lockedErr, HasSubstr(pendingPathOf(place().path)));
    EXPECT_EQ(countPendingRecords(place().path), 1u);

    locker.write("COMMIT;\n.quit\n");
    locker.closeWriteChannel();
    ASSERT_TRUE(locker.waitForFinished(30000));

    const auto [historyExit, historyErr] = run({"history"});
    EXPECT_EQ(historyExit, 0);
    EXPECT_THAT(historyErr, HasSubstr("記録が 1 件有ります。"));
    {
        QProcess json;
        prepare(json);
        json.start(QString::fromStdString(program.string()), {"history", "--json"});
        ASSERT_TRUE(json.waitForFinished(60000));
        EXPECT_EQ(
            QJsonDocument::fromJson(json.readAllStandardOutput()).object()["pending"].toInt(-1), 1);
    }
    EXPECT_EQ(recordedIn("D:\\LOCKED"), std::set<std::string>{});

    ASSERT_EQ(run({"copy", "job.lst", "D:\\AFTER"}).first, 0);
    EXPECT_EQ(recordedIn("D:\\LOCKED"), (std::set<std::string>{"a.nc", "b.nc"}));
    EXPECT_EQ(recordedIn("D:\\AFTER"), (std::set<std::string>{"a.nc", "b.nc"}));
    EXPECT_EQ(countPendingRecords(place().path), 0u);
    EXPECT_FALSE(fs::exists(pendingPathOf(place().path)));
}

} // namespace
} // namespace vorpel::test
