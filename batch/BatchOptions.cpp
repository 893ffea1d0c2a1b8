#include "batch/BatchOptions.h"

#include <string_view>

namespace vorpel {
namespace {

std::optional<BatchCommand> commandNamed(std::string_view name)
{
    if (name == "check")
        return BatchCommand::Check;
    if (name == "copy")
        return BatchCommand::Copy;
    if (name == "join")
        return BatchCommand::Join;
    return std::nullopt;
}

ParsedCommandLine usageError(std::string text)
{
    return ParsedCommandLine{std::nullopt, std::move(text)};
}

// The arguments each command takes after its name.
std::size_t argumentCount(BatchCommand command)
{
    return command == BatchCommand::Check ? 1 : 2;
}

} // namespace

ParsedCommandLine parseBatchCommandLine(const std::vector<std::string>& args)
{
    BatchOptions options;
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
    bool sawReplace = false;
    bool sawMakeFolder = false;
    bool sawEmpty = false;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg); // "-" alone is a name like any other
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--replace") {
            options.replace = sawReplace = true;
        } else if (arg == "--mkdir") {
            options.makeFolder = sawMakeFolder = true;
        } else if (arg == "--empty=read" || arg == "--empty=skip") {
            options.emptyText =
                arg == "--empty=read" ? EmptyTextAnswer::Read : EmptyTextAnswer::Skip;
            sawEmpty = true;
        } else if (arg.rfind("--empty", 0) == 0) {
            return usageError("--empty には read か skip を指定して下さい: " + arg);
        } else if (arg == "--settings") {
            if (i + 1 >= args.size())
                return usageError("--settings の後に設定ファイルを指定して下さい。");
            options.settingsFile = args[++i];
        } else if (arg.rfind("--settings=", 0) == 0) {
            options.settingsFile = arg.substr(std::string_view("--settings=").size());
            if (options.settingsFile->empty())
                return usageError("--settings の後に設定ファイルを指定して下さい。");
        } else {
            return usageError("知らないオプションです: " + arg);
        }
    }

    if (help) {
        options.command = BatchCommand::Help;
        return ParsedCommandLine{options, {}};
    }
    if (version) {
        options.command = BatchCommand::Version;
        return ParsedCommandLine{options, {}};
    }
    if (words.empty())
        return usageError("コマンド (check, copy, join) を指定して下さい。");
    const std::optional<BatchCommand> command = commandNamed(words.front());
    if (!command)
        return usageError("知らないコマンドです: " + words.front());
    options.command = *command;

    const std::size_t wanted = argumentCount(*command);
    if (words.size() - 1 != wanted) {
        switch (*command) {
        case BatchCommand::Check:
            return usageError("使い方: vorpel-batch check LIST");
        case BatchCommand::Copy:
            return usageError("使い方: vorpel-batch copy LIST DEST");
        default:
            return usageError("使い方: vorpel-batch join LIST OUT");
        }
    }
    options.list = words[1];
    if (wanted == 2)
        options.target = words[2];
    if (options.list.empty() || (wanted == 2 && options.target.empty()))
        return usageError("空のパスは指定出来ません。");

    // An option that the command does not take is a mistake the user should hear about, not
    // something to ignore: "join --mkdir" does not create OUT's folder.
    if (sawReplace && *command == BatchCommand::Check)
        return usageError("--replace は copy と join だけのオプションです。");
    if (sawMakeFolder && *command != BatchCommand::Copy)
        return usageError("--mkdir は copy だけのオプションです。");
    if (sawEmpty && *command != BatchCommand::Join)
        return usageError("--empty は join だけのオプションです。");
    return ParsedCommandLine{options, {}};
}

std::string batchUsageText(const std::string& settingsPath)
{
    return "使い方:\n"
           "  vorpel-batch check LIST          リストのファイルが全て有るか調べます\n"
           "  vorpel-batch copy LIST DEST      リストのファイルを DEST フォルダにコピーします\n"
           "  vorpel-batch join LIST OUT       リストのファイルを結合して OUT に書きます\n"
           "\n"
           "LIST, DEST, OUT: このマシンのパス (/srv/nc/job.lst) かリストと同じ書き方のパス\n"
           "(D:\\NC\\JOB.LST)。ドライブ名は設定ファイルの [Drives] で割り当てます。\n"
           "\n"
           "オプション:\n"
           "  --replace        copy: 既に有るコピー先ファイルを置き換えます (無い時は残します)\n"
           "                   join: 既に有る OUT を置き換えます (無い時は止めます)\n"
           "  --mkdir          copy: 無い DEST フォルダを作ります (無い時は止めます)\n"
           "  --empty=skip     join: 中身が空になるファイル (空のファイル、先頭が NUL) を\n"
           "                   結合しません (既定。結合画面の「いいえ」)\n"
           "  --empty=read     join: そのファイルを1行ずつ読み込みます (結合画面の「はい」)\n"
           "  --json           結果を JSON で標準出力に書きます\n"
           "                   (files, found, missing, copied, failed, bytes 他)\n"
           "  --settings FILE  ドライブ割り当てを読む設定ファイル\n"
           "                   (既定: "
        + settingsPath
        + ")\n"
          "  --help, --version\n"
          "\n"
          "終了コード: 0 全て済みました / 1 無いファイル、失敗、残したファイルが有りました、\n"
          "または実行出来ませんでした / 2 使い方の誤り、リストが読めません / 130 Ctrl+C で中断\n";
}

} // namespace vorpel
