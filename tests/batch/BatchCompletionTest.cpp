// The bash completion of vorpel-batch, run in a real bash with the bash-completion library, as
// a terminal completes a line typed up to its end.
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vorpel::test {
namespace {

constexpr char kBashCompletion[] = "/usr/share/bash-completion/bash_completion";

// The words bash splits the line into ("=" is a word of its own, as COMP_WORDBREAKS has it), the
// completion function run on the last one, and its answers sorted, each followed by a blank.
constexpr char kCompleteLine[] = R"(
source /usr/share/bash-completion/bash_completion
source "$1"
COMP_LINE="$2"; COMP_POINT=${#COMP_LINE}
read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
[[ $COMP_LINE == *" " || $COMP_LINE == *= ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_vorpel_batch vorpel-batch "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
)";

std::string completions(const std::string& line)
{
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QString::fromLatin1(kCompleteLine), QStringLiteral("_"),
                QStringLiteral(VORPEL_BATCH_COMPLETION), QString::fromStdString(line)});
    bash.waitForFinished(60000);
    return bash.readAllStandardOutput().toStdString();
}

TEST(BatchCompletion, optionsAndTheValuesOfEmptyAreOffered)
{
    if (!QFile::exists(QString::fromLatin1(kBashCompletion)))
        GTEST_SKIP() << "bash-completion is not installed (scripts/deps.sh installs it)";
    struct Case {
        std::string line;
        std::string offered;
    };
    const std::vector<Case> cases = {
        {"vorpel-batch c", "check copy "},
        {"vorpel-batch join a.lst o.nc --e", "--empty= "},
        {"vorpel-batch join a.lst o.nc --empty=", "read skip "},
        {"vorpel-batch join a.lst o.nc --empty=r", "read "},
        {"vorpel-batch --settings=v.INI join --empty=s", "skip "},
        {"vorpel-batch check --q", "--quiet "},
        {"vorpel-batch copy --q", " "}, // --quiet is check's alone
        {"vorpel-batch copy --m", "--mkdir "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(completions(c.line), c.offered) << c.line;
}

} // namespace
} // namespace vorpel::test
