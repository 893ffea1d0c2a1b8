#include "tests/batch/BatchFixture.h"

#include <filesystem>
#include <sstream>

namespace vorpel::test {

std::vector<std::string> BatchResult::outLines() const
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

BatchTest::BatchTest()
{
    tree.mkdir("c");
    tree.mkdir("d");
    tree.write("prog/vorpel.INI", "[Drives]\r\nC=" + host("c") + "\r\nD=" + host("d") + "\r\n");
    sys.currentFolderOverride = host("c");
    history = HistoryPlace{host("state/vorpel/history.sqlite3")};
}

BatchResult BatchTest::run(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    BatchEnvironment env{sys, host("prog/vorpel-batch"), host("home"), out, err, false, stopSignal,
                         config};
    env.history = history;
    BatchResult result;
    result.exitCode = runBatch(args, env);
    result.out = out.str();
    result.err = err.str();
    return result;
}

bool BatchTest::exists(const std::string& relative) const
{
    return std::filesystem::exists(tree.root() / relative);
}

std::string BatchTest::writeList(const std::string& relative,
                                 const std::vector<std::string>& lines) const
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    tree.write(relative, bytes);
    return host(relative);
}

} // namespace vorpel::test
