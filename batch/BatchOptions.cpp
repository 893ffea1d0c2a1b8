/*
 * Turns the argument list into BatchOptions, or into a usage error that names the command where it
 * can. One table, batchCommands, holds each command's word count, usage line, accepted options and
 * run functions, and the lookups, the checks and several error texts are drawn from it.
 * parseBatchCommandLine first walks all arguments, storing option values and collecting plain
 * words. Then it finds the command, counts and places the words, and finally checks the options
 * used against the command's entry. The help text at the end is written by hand and doesn't follow
 * the table.
 */
#include "batch/BatchOptions.h"

#include "batch/BatchContext.h"
#include "batch/BatchHistory.h"
#include "batch/BatchMachines.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace vorpel {

// The table is built on the first call and lives until the program ends, so pointers and
// references to its entries stay valid. Its order is also the order of the names in error texts.
const std::vector<BatchCommandEntry>& batchCommands()
{
    // arguments counts the words after the command's name. A null run function means the command
    // can't be run that way; verify has two, one for a DEST folder and one for a machine. An
    // option that only some commands take must be listed here exactly as the parser puts it into
    // used, so --empty keeps its "=".
    static const std::vector<BatchCommandEntry> kBatchCommands = {
        {.command = BatchCommand::Check,
         .name = "check",
         .arguments = 1,
         .usage = "使い方: vorpel-batch check LIST",
         .options = {"--quiet"},
         .runOnList = runCheck,
         .runAlone = nullptr,
         .runOnMachine = nullptr},
        {.command = BatchCommand::Copy,
         .name = "copy",
         .arguments = 2,
         .usage = "使い方: vorpel-batch copy LIST DEST",
         .options = {"--replace", "--mkdir", "--verify"},
         .runOnList = runCopy,
         .runAlone = nullptr,
         .runOnMachine = nullptr},
        {.command = BatchCommand::Join,
         .name = "join",
         .arguments = 2,
         .usage = "使い方: vorpel-batch join LIST OUT",
         .options = {"--replace", "--empty="},
         .runOnList = runJoin,
         .runAlone = nullptr,
         .runOnMachine = nullptr},
        {.command = BatchCommand::Verify,
         .name = "verify",
         .arguments = 2,
         .usage = "使い方: vorpel-batch verify LIST DEST / vorpel-batch verify LIST --machine NAME",
         .options = {"--machine"},
         .runOnList = runVerify,
         .runAlone = nullptr,
         .runOnMachine = runVerifyMachine},
        {.command = BatchCommand::History,
         .name = "history",
         .arguments = 0,
         .usage = "使い方: vorpel-batch history [--list LIST] [--file FILE] [--dest DEST] "
                  "[--since TIME] [--until TIME] [--id N] [--manifest]",
         .options = {"--list", "--file", "--dest", "--since", "--until", "--id", "--manifest"},
         .runOnList = nullptr,
         .runAlone = runHistory,
         .runOnMachine = nullptr},
        {.command = BatchCommand::Machines,
         .name = "machines",
         .arguments = 0,
         .usage = "使い方: vorpel-batch machines",
         .options = {},
         .runOnList = nullptr,
         .runAlone = runMachines,
         .runOnMachine = nullptr},
        {.command = BatchCommand::Send,
         .name = "send",
         .arguments = 2,
         .usage = "使い方: vorpel-batch send LIST MACHINE [--dry-run] [--replace] [--join] "
                  "[--password-stdin] [--start-at N1234 | --start-at-line N]",
         .options = {"--dry-run", "--replace", "--join", "--password-stdin", "--start-at",
                     "--start-at-line"},
         .runOnList = nullptr,
         .runAlone = nullptr,
         .runOnMachine = runSend},
        {.command = BatchCommand::Receive,
         .name = "receive",
         .arguments = 2,
         .usage = "使い方: vorpel-batch receive MACHINE DEST [--file NAME] [--password-stdin] "
                  "[--timeout S] [--count N]",
         .options = {"--file", "--password-stdin", "--timeout", "--count"},
         .runOnList = nullptr,
         .runAlone = runReceive,
         .runOnMachine = nullptr},
    };
    return kBatchCommands;
}

// The match is exact, letter case included; nullptr means the word is no command.
const BatchCommandEntry* batchCommandNamed(std::string_view name)
{
    for (const BatchCommandEntry& entry : batchCommands()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

// For commands that have a table entry. BatchCommand::Help and BatchCommand::Version have none, so
// asking for them throws.
const BatchCommandEntry& batchCommandEntry(BatchCommand command)
{
    for (const BatchCommandEntry& entry : batchCommands()) {
        if (entry.command == command)
            return entry;
    }
    throw std::logic_error("vorpel-batch: a command without its entry");
}

namespace {

// Compares whole spellings: "--empty=" matches the entry's "--empty=", while "--empty" would not.
bool takes(const BatchCommandEntry& entry, std::string_view option)
{
    return std::find(entry.options.begin(), entry.options.end(), option) != entry.options.end();
}

// "--replace は copy と join だけのオプションです。"
std::string onlyForText(std::string_view option)
{
    // The owners come from the table in its order, so a command that gains an option shows up here
    // by itself. For --replace they are "copy と join と send".
    std::string owners;
    for (const BatchCommandEntry& entry : batchCommands()) {
        if (takes(entry, option))
            owners += (owners.empty() ? "" : " と ") + std::string(entry.name);
    }
    // The table's "--empty=" is shown to the user as "--empty".
    std::string_view shown = option;
    if (!shown.empty() && shown.back() == '=')
        shown.remove_suffix(1);
    return std::string(shown) + " は " + owners + " だけのオプションです。";
}

// The options whose value may be the next argument: that argument is no command word.
bool takesNextArgument(std::string_view arg)
{
    // Whole spellings only: "--list=FILE" carries its value with it, so the argument after it must
    // not be skipped. An option parsed with a separate value has to be added here too, or
    // commandAhead would take that value for the command.
    return arg == "--settings" || arg == "--list" || arg == "--file" || arg == "--dest"
        || arg == "--since" || arg == "--until" || arg == "--id" || arg == "--machine"
        || arg == "--start-at" || arg == "--start-at-line" || arg == "--timeout" || arg == "--count";
}

// The command the first word at or after args[from] names, the parser's way of telling words
// from options; nothing when it names none.
std::optional<BatchCommand> commandAhead(const std::vector<std::string>& args, std::size_t from,
                                         bool optionsEnded)
{
    // Mirrors the parser's rules without storing anything. With "--list", "a.lst", "copy" left to
    // read, --list skips a.lst and copy is the answer.
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && takesNextArgument(arg)) {
            // Steps over the option's value; when the option is the last argument, the loop simply
            // ends.
            ++i;
        } else if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // The first word decides: if it is no command, later words are not tried, since the
            // parser too takes its command from the first word.
            const BatchCommandEntry* entry = batchCommandNamed(arg);
            return entry ? std::optional<BatchCommand>(entry->command) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The options that take a text value: where each goes.
std::string* optionValue(BatchOptions& options, std::string_view name)
{
    // Returns the address of the field in options, for the caller to fill, or nullptr for a name
    // that isn't in this group. The name comes without "=" and value. --file has one field for
    // both history and receive, and numbers such as --timeout are kept as text, unchecked at this
    // point.
    if (name == "--machine")
        return &options.machine;
    if (name == "--list")
        return &options.historyList;
    if (name == "--file")
        return &options.historyFile;
    if (name == "--dest")
        return &options.historyDest;
    if (name == "--since")
        return &options.since;
    if (name == "--until")
        return &options.until;
    if (name == "--start-at")
        return &options.startAt;
    if (name == "--start-at-line")
        return &options.startAtLine;
    if (name == "--timeout")
        return &options.receiveTimeout;
    if (name == "--count")
        return &options.receiveCount;
    return nullptr;
}

} // namespace

// A result holds either options or an error text with the command, if known. Faults in the options
// themselves are reported during the walk, in the order of the arguments; faults that depend on
// the command wait until every argument has been read, so options may stand before or after the
// words.
ParsedCommandLine parseBatchCommandLine(const std::vector<std::string>& args)
{
    BatchOptions options;
    std::vector<std::string> words;
    bool help = false;
    bool version = false;
    // The options only some commands take, as their table entries name them.
    std::vector<std::string_view> used;
    bool optionsEnded = false;
    // Declared outside the loop because usageError captures it by reference and needs the position
    // of the fault.
    std::size_t i = 0;
    // A usage error names the command when its word was recognised, before or after the fault.
    auto usageError = [&](std::string text) {
        // The options are left empty: a failed parse hands back none of the values read so far.
        ParsedCommandLine parsed{std::nullopt, std::move(text), std::nullopt};
        if (!words.empty()) {
            if (const BatchCommandEntry* entry = batchCommandNamed(words.front()))
                parsed.command = entry->command;
        } else {
            // No word has been seen yet, so the search goes on behind the fault. i already stands
            // on a value that was taken from its own argument, which keeps that value from being
            // read as the command. After the main loop nothing is left to search.
            parsed.command = commandAhead(args, i + 1, optionsEnded);
        }
        return parsed;
    };

    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Everything after "--" is a word, even with a leading hyphen. An empty argument is a word
        // too, and is refused later if it stands for a path or a machine.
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
            // Not added to used, and neither is --settings: every command accepts these two, so
            // the check at the end must not see them.
            options.json = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
            used.push_back("--quiet");
        } else if (arg == "--replace") {
            options.replace = true;
            used.push_back("--replace");
        } else if (arg == "--mkdir") {
            options.makeFolder = true;
            used.push_back("--mkdir");
        } else if (arg == "--empty=read" || arg == "--empty=skip") {
            // Both answers are recorded under the one spelling "--empty=" that join's table entry
            // lists. If the option is repeated, the last answer stands.
            options.emptyText =
                arg == "--empty=read" ? EmptyTextAnswer::Read : EmptyTextAnswer::Skip;
            used.push_back("--empty=");
        } else if (arg.rfind("--empty", 0) == 0) {
            // Reached by any other argument starting with --empty, such as "--empty" alone or
            // "--empty=maybe".
            return usageError("--empty には read か skip を指定して下さい: " + arg);
        } else if (arg == "--verify") {
            options.verify = true;
            used.push_back("--verify");
        } else if (arg == "--dry-run") {
            options.dryRun = true;
            used.push_back("--dry-run");
        } else if (arg == "--join") {
            options.join = true;
            used.push_back("--join");
        } else if (arg == "--password-stdin") {
            options.passwordStdin = true;
            used.push_back("--password-stdin");
        } else if (arg == "--manifest") {
            options.manifest = true;
            used.push_back("--manifest");
        } else if (std::string* value = optionValue(options, arg.substr(0, arg.find('=')))) {
            // Cut at the first "=", so "--file=a=b" gives the value "a=b". Without "=" the
            // position is npos and substr keeps the whole name.
            const std::size_t equals = arg.find('=');
            // This view points into args, which outlives used; a view of a temporary string would
            // dangle by the time the options are checked.
            used.push_back(std::string_view(arg).substr(0, equals));
            if (equals != std::string::npos) {
                *value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                *value = args[++i];
            } else {
                return usageError(arg + " の後に値を指定して下さい。");
            }
            // Catches both "--list=" and an empty next argument. The commands can therefore take
            // an empty field to mean that the option was not given, as the verify --machine test
            // below does.
            if (value->empty())
                return usageError(arg.substr(0, equals) + " の後に値を指定して下さい。");
        } else if (arg == "--id" || arg.rfind("--id=", 0) == 0) {
            used.push_back("--id");
            std::string text;
            // In this branch, more than four characters means the "--id=" form, and the number
            // starts at index 5. A missing number leaves text empty and fails the digit check.
            if (arg.size() > 4)
                text = arg.substr(5);
            else if (i + 1 < args.size())
                text = args[++i];
            // Digits only, so signs and spaces are refused. At most 18 of them: the largest,
            // 999999999999999999, still fits a long long, so std::stoll below can't throw.
            const bool digits = !text.empty() && text.size() <= 18
                && text.find_first_not_of("0123456789") == std::string::npos;
            if (!digits)
                return usageError("--id には履歴の番号を指定して下さい: " + text);
            options.transferId = std::stoll(text);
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

    // Help wins over version, and both win over a missing or unknown command. They come after the
    // loop, though, so "--help --bogus" is still an error.
    if (help) {
        options.command = BatchCommand::Help;
        return ParsedCommandLine{options, {}, std::nullopt};
    }
    if (version) {
        options.command = BatchCommand::Version;
        return ParsedCommandLine{options, {}, std::nullopt};
    }
    // The names are listed from the table, so a new command appears in this message without a
    // change here.
    if (words.empty()) {
        std::string names;
        for (const BatchCommandEntry& command : batchCommands())
            names += (names.empty() ? "" : ", ") + std::string(command.name);
        return usageError("コマンド (" + names + ") を指定して下さい。");
    }
    const BatchCommandEntry* const entry = batchCommandNamed(words.front());
    if (!entry)
        return usageError("知らないコマンドです: " + words.front());
    options.command = entry->command;

    // verify --machine NAME compares with the machine instead of a DEST folder.
    const bool verifyMachine = entry->command == BatchCommand::Verify && !options.machine.empty();
    // With --machine the DEST word falls away: "verify a.lst --machine M1" has one word after the
    // command, while "verify a.lst" alone is one short of two.
    const std::size_t wanted = verifyMachine ? 1 : entry->arguments;
    // words[0] is the command itself. The exact count is what makes reading words[1] and words[2]
    // below valid.
    if (words.size() - 1 != wanted)
        return usageError(std::string(entry->usage));
    // Placed by position first, whatever the words mean; send and receive then move the machine's
    // name out of the field it landed in.
    if (wanted >= 1)
        options.list = words[1];
    if (wanted == 2)
        options.target = words[2];
    // A machine's name is no path: it goes where the commands look for it, and LIST and DEST
    // keep their places.
    if (entry->command == BatchCommand::Send) {
        // "send a.lst M1" has put M1 into target; the exchange moves it to machine and leaves
        // target empty. A --machine value given to send is overwritten here, and the option itself
        // is refused by the check at the end.
        options.machine = std::exchange(options.target, {});
        if (options.machine.empty())
            return usageError("機械の名前を指定して下さい。");
    } else if (entry->command == BatchCommand::Receive) {
        // "receive M1 out" has put M1 into list and out into target, so here it is list that gives
        // up the name and ends empty.
        options.machine = std::exchange(options.list, {});
        if (options.machine.empty())
            return usageError("機械の名前を指定して下さい。");
    }
    // The field emptied by the move above must not count as an empty path, so receive is excused
    // from having a list and send from having a target.
    const bool listWanted = wanted >= 1 && entry->command != BatchCommand::Receive;
    const bool targetWanted = wanted == 2 && entry->command != BatchCommand::Send;
    if ((listWanted && options.list.empty()) || (targetWanted && options.target.empty()))
        return usageError("空のパスは指定出来ません。");

    // An option that the command does not take is a mistake the user should hear about, not
    // something to ignore: "join --mkdir" does not create OUT's folder.
    for (const std::string_view option : used) {
        // The first option in the user's order that the command lacks ends the parse. This check
        // comes last, so a wrong number of words is reported before a wrong option.
        if (takes(*entry, option))
            continue;
        // Verify gets its own text for these two, because a user may expect it to repair DEST; the
        // general text would only name the commands that own the option.
        if (entry->command == BatchCommand::Verify
            && (option == "--replace" || option == "--mkdir"))
            return usageError("verify は何も書きません: --replace, --mkdir は使えません。");
        return usageError(onlyForText(option));
    }
    return ParsedCommandLine{options, {}, std::nullopt};
}

// settingsPath is inserted as it is, as the default shown for --settings; the rest is fixed text.
std::string batchUsageText(const std::string& settingsPath)
{
    // A new command or option has to be added here by hand as well as in the table. --replace
    // stands here twice, since copy and join replace files on disk while send replaces programs on
    // the machine.
    return "使い方:\n"
           "  vorpel-batch check LIST          リストのファイルが全て有るか調べ、無いファイルと\n"
           "                                   有ったファイルの数を表示します\n"
           "  vorpel-batch copy LIST DEST      リストのファイルを DEST フォルダにコピーします\n"
           "  vorpel-batch join LIST OUT       リストのファイルを結合して OUT に書きます\n"
           "  vorpel-batch verify LIST DEST    DEST のファイルがコピー元と送った時の内容の\n"
           "                                   どちらと同じか調べます\n"
           "  vorpel-batch verify LIST --machine NAME\n"
           "                                   機械 NAME のプログラムが送った時の内容と\n"
           "                                   同じか調べます\n"
           "  vorpel-batch history             コピーと結合の履歴を新しい順に表示します\n"
           "  vorpel-batch machines            設定ファイルの機械 ([Machine.NAME]) を表示します\n"
           "  vorpel-batch send LIST MACHINE   リストのプログラムを送信前に確認し、機械に\n"
           "                                   送信します\n"
           "  vorpel-batch receive MACHINE DEST\n"
           "                                   機械のプログラムを DEST フォルダに受信します\n"
           "\n"
           "LIST, DEST, OUT: このマシンのパス (/srv/nc/job.lst) かリストと同じ書き方のパス\n"
           "(D:\\NC\\JOB.LST)。ドライブ名は設定ファイルの [Drives] で割り当てます。\n"
           "\n"
           "オプション:\n"
           "  --quiet          check: 何も表示しません (終了コードだけで答えます)\n"
           "  --replace        copy: 既に有るコピー先ファイルを置き換えます (無い時は残します)\n"
           "                   join: 既に有る OUT を置き換えます (無い時は止めます)\n"
           "  --mkdir          copy: 無い DEST フォルダを作ります (無い時は止めます)\n"
           "  --empty=skip     join: 中身が空になるファイル (空のファイル、先頭が NUL) を\n"
           "                   結合しません (既定。結合画面の「いいえ」)\n"
           "  --empty=read     join: そのファイルを1行ずつ読み込みます (結合画面の「はい」)\n"
           "  --verify         copy: 各ファイルをディスクに書き、ディスクから読み直して\n"
           "                   コピー元と比べます (違えばコピー出来なかったファイル)\n"
           "  --list LIST      history: このリストからの転送だけ\n"
           "  --file FILE      history: このファイルをいつ、どの内容 (SHA-256) で\n"
           "                   どこへ送ったか\n"
           "  --dest DEST      history: このコピー先 (フォルダか結合ファイル) への転送だけ\n"
           "  --since TIME     history: TIME 以後 (2026-12-01 か \"2026-12-01 14:30\")\n"
           "  --until TIME     history: TIME より前 (日付だけならその日まで)\n"
           "  --id N           history: 番号 N の転送\n"
           "  --manifest       history: 一番新しい (か --id の) 転送のファイルを\n"
           "                   sha256sum -c で調べられる形で書きます\n"
           "  --dry-run        send: 送信前の確認だけをして、何も送りません\n"
           "  --replace        send: 機械に既に有るプログラムを置き換えます (無い時は残します)\n"
           "  --join           send: リストのファイルを結合した1本のプログラムを送ります\n"
           "  --password-stdin send, receive: パスワードを標準入力の1行から読みます\n"
           "                   (無い時は ~/.netrc)\n"
           "  --start-at N1234 send: Mode=drip の機械へ、頭の行の後ブロック N1234 から送ります\n"
           "  --start-at-line N\n"
           "                   send: 同じく、頭の行の後 N 行目から送ります\n"
           "  --file NAME      receive: 機械のプログラム NAME だけを受信します\n"
           "  --timeout S      receive: RS-232 の機械がパンチを始めるまで S 秒待ちます\n"
           "  --count N        receive: RS-232 でプログラムを N 本受けたら終わります\n"
           "  --machine NAME   verify: DEST の代わりに機械 NAME と比べます\n"
           "  --json           結果を JSON で標準出力に書きます\n"
           "                   (files, found, missing, copied, failed, bytes 他)\n"
           "  --settings FILE  ドライブ割り当てを読む設定ファイル\n"
           "                   (既定: "
        + settingsPath
        + ")\n"
          "  --help, --version\n"
          "\n"
          "履歴: $XDG_STATE_HOME/vorpel/history.sqlite3 (既定 ~/.local/state/vorpel/)\n"
          "\n"
          "終了コード: 0 全て済みました (verify: 全て同じ) / 1 無いファイル、失敗、\n"
          "残したファイル、違うファイルが有りました、\n"
          "または実行出来ませんでした / 2 使い方の誤り、リストが読めません / 130 Ctrl+C で中断\n";
}

} // namespace vorpel
