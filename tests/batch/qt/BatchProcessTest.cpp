// The real vorpel-batch executable, started as a script would start it: no display, no window
// system, exit codes and output only.
#include "system/FileErrorText.h"
#include "tests/support/TempTree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <gmock/gmock.h>
#include <grp.h>
#include <unistd.h>

namespace vorpel::test {
namespace {

using ::testing::HasSubstr;

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class BatchProcessTest : public ::testing::Test {
protected:
    BatchProcessTest()
    {
        // The program as installed: vorpel-batch and its settings file in one folder.
        program = tree.root() / "prog" / "vorpel-batch";
        tree.mkdir("prog");
        std::filesystem::copy_file(VORPEL_BATCH_EXECUTABLE, program);
        tree.write("prog/vorpel.INI", "[Drives]\r\nD=" + (tree.root() / "d").string() + "\r\n");
    }

    // ordinaryUser: when the tests run as root, vorpel-batch runs as "nobody", a user the
    // permission bits hold for.
    ProcessResult run(const QStringList& args, bool ordinaryUser = false)
    {
        QProcess process;
        if (ordinaryUser && ::geteuid() == 0) {
            process.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0
                    || ::setuid(kOrdinaryUser) != 0)
                    ::_exit(126);
            });
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        // The transfers these runs make are recorded in the tree, not in the user's history.
        env.insert(QStringLiteral("XDG_STATE_HOME"),
                   QString::fromStdString((tree.root() / "state").string()));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(tree.root().string()));
        process.start(QString::fromStdString(program.string()), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        ProcessResult result;
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        return result;
    }

    static constexpr uid_t kOrdinaryUser = 65534; // nobody
    TempTree tree;
    std::filesystem::path program;
};

TEST_F(BatchProcessTest, commandsRunWithoutADisplay)
{
    tree.write("d/nc/a.nc", "a1\r\n");
    tree.write("d/nc/b.nc", "b1\r\n");
    tree.write("job.lst", "FILE=D:\\NC\\A.NC\r\nFILE=D:\\NC\\B.NC\r\n");
    tree.write("bad.lst", "FILE=D:\\NC\\A.NC\r\nFILE=D:\\NC\\X.NC\r\n");

    EXPECT_EQ(run({"check", "job.lst"}).exitCode, 0);
    const ProcessResult missing = run({"check", "bad.lst"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "D:\\NC\\X.NCのﾌｧｲﾙが有りません。\n1 個のファイルが有ります。\n");
    // Standard error is no terminal here: no progress bar.
    EXPECT_EQ(missing.err, "");

    const ProcessResult copy = run({"copy", "job.lst", "D:\\DEST", "--mkdir"});
    EXPECT_EQ(copy.exitCode, 0) << copy.err;
    EXPECT_EQ(copy.err, "");
    EXPECT_EQ(tree.read("d/DEST/b.nc"), "b1\r\n");

    const ProcessResult join = run({"join", "job.lst", "out.nc", "--json"});
    EXPECT_EQ(join.exitCode, 0) << join.err;
    EXPECT_EQ(join.err, "");
    EXPECT_EQ(tree.read("out.nc"), "a1\r\nb1\r\n");
    EXPECT_EQ(
        QJsonDocument::fromJson(QByteArray::fromStdString(join.out)).object()["bytes"].toInt(), 8);

    EXPECT_EQ(run({"check", "none.lst"}).exitCode, 2);
    EXPECT_EQ(run({"frobnicate"}).exitCode, 2);
    const ProcessResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr((tree.root() / "prog" / "vorpel.INI").string()));
}

TEST_F(BatchProcessTest, reportLostOnAFullDisk_failsTheRun)
{
    tree.write("d/nc/a.nc", "a1\r\n");
    tree.write("job.lst", "FILE=D:\\NC\\A.NC\r\n");
    for (const QStringList& args :
         {QStringList{"check", "job.lst", "--json"}, QStringList{"--help"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(tree.root().string()));
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QString::fromStdString(program.string()), args);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(process.exitCode(), 0);
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_THAT(err, HasSubstr("標準出力に書き込めません。"));
    }
}

TEST_F(BatchProcessTest, folderThatCannotBeSearched_failsCheckAndCopyForARealUser)
{
    // Root searches every folder: the case needs a user the permission bits hold for. As root,
    // run vorpel-batch as "nobody" (uid 65534); as anyone else, as that user.
    QStringList prefix;
    if (::geteuid() == 0) {
        if (!std::filesystem::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "setpriv is needed to run as another user";
        prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    namespace fs = std::filesystem;
    tree.write("d/nc/a.nc", "a1\r\n");
    tree.write("d/ok/b.nc", "b1\r\n");
    tree.write("job.lst", "FILE=D:\\NC\\A.NC\r\nFILE=D:\\OK\\B.NC\r\n");
    tree.mkdir("d/dest");
    for (const auto& entry : fs::recursive_directory_iterator(tree.root()))
        fs::permissions(entry.path(),
                        entry.is_directory() ? fs::perms::all
                                             : fs::perms::owner_all | fs::perms::others_read
                                | fs::perms::others_exec | fs::perms::group_read);
    fs::permissions(tree.root(), fs::perms::all);
    fs::permissions(tree.root() / "d/nc",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);

    const auto runAsUser = [&](const QStringList& args) {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(tree.root().string()));
        if (prefix.isEmpty())
            process.start(QString::fromStdString(program.string()), args);
        else
            process.start(QStringLiteral("/usr/bin/setpriv"),
                          prefix + QStringList{QString::fromStdString(program.string())} + args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return std::pair{process.exitCode(),
                         process.readAllStandardOutput().toStdString()
                             + process.readAllStandardError().toStdString()};
    };
    const auto [checkExit, checkOut] = runAsUser({"check", "job.lst"});
    EXPECT_EQ(checkExit, 1);
    EXPECT_THAT(checkOut, HasSubstr("D:\\NC\\A.NC: ファイル D:\\NC\\A.NC は開けません("));
    EXPECT_THAT(checkOut, ::testing::Not(HasSubstr("D:\\OK\\B.NC")));

    const auto [copyExit, copyOut] = runAsUser({"copy", "job.lst", "D:\\DEST"});
    EXPECT_EQ(copyExit, 1);
    EXPECT_THAT(copyOut, HasSubstr("D:\\NC\\A.NC: ファイル D:\\NC\\A.NC は開けません("));
    EXPECT_EQ(tree.read("d/dest/b.nc"), "b1\r\n");
    EXPECT_FALSE(fs::exists(tree.root() / "d/dest/a.nc"));
}

// A history database the user may read but not write, as one left by another account or
// made read-only on purpose: the copy is done and reported as ever, standard error says its
// record waits in the pending file, and the database is left as it was. Root writes a file whatever its mode, so as
// root the copy runs as an ordinary user and the database stays root's.
TEST_F(BatchProcessTest, historyTheUserCannotWrite_theCopySucceedsAndKeepsItsRecordPending)
{
    namespace fs = std::filesystem;
    tree.write("d/nc/a.nc", "a1\r\n");
    tree.write("d/nc/b.nc", "b1\r\nb2\r\n");
    tree.write("job.lst", "FILE=D:\\NC\\A.NC\r\nFILE=D:\\NC\\B.NC\r\n");
    tree.mkdir("d/first");
    tree.mkdir("d/dest");
    const ProcessResult first = run({"copy", "job.lst", "D:\\FIRST"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const fs::path database = tree.root() / "state/vorpel/history.sqlite3";
    ASSERT_TRUE(fs::exists(database));
    if (::geteuid() == 0) {
        // Everything is the user's, the history's folder too, except the database.
        for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
            if (entry.path() == database)
                continue;
            ASSERT_EQ(::lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0);
        }
        ASSERT_EQ(::chown(tree.root().c_str(), kOrdinaryUser, kOrdinaryUser), 0);
    }
    fs::permissions(database,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string recordedBefore = tree.read("state/vorpel/history.sqlite3");

    const ProcessResult copy = run({"copy", "job.lst", "D:\\DEST", "--json"}, true);

    EXPECT_EQ(copy.exitCode, 0) << copy.err;
    EXPECT_EQ(tree.read("d/dest/a.nc"), "a1\r\n");
    EXPECT_EQ(tree.read("d/dest/b.nc"), "b1\r\nb2\r\n");
    // Kept beside it until a run that can write adds it.
    EXPECT_THAT(copy.err,
                HasSubstr("転送履歴に今は書き込めません。" + database.string() + ": "
                          + systemReasonText(EACCES)));
    EXPECT_TRUE(fs::exists(database.string() + ".pending"));
    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(copy.out)).object();
    ASSERT_TRUE(report.contains("recorded")) << copy.out;
    EXPECT_FALSE(report["recorded"].toBool());
    EXPECT_TRUE(report["error"].isNull());
    EXPECT_EQ(tree.read("state/vorpel/history.sqlite3"), recordedBefore);
}

} // namespace
} // namespace vorpel::test
