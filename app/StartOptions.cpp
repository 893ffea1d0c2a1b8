/*
 * Sorts the command line into one request and builds the two texts runVorpel prints for it, with
 * plain strings and no Qt, so it works before a QApplication exists.
 */
#include "app/StartOptions.h"

namespace vorpel {

StartRequest startRequest(const std::vector<std::string>& args)
{
    StartRequest request = StartRequest::Windows;
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return StartRequest::Help;
        // Unlike help, this does not return: the loop goes on, so "--version --help" gives Help,
        // while "--version -- --help" stops at "--" and gives Version.
        if (arg == "--version")
            request = StartRequest::Version;
    }
    return request;
}

std::string vorpelUsageText(const std::string& settingsPath)
{
    return "使い方: vorpel [LINKFILE]\n"
           "\n"
           "Vorpel の画面を開き、リンクファイル LINKFILE が有ればその一覧を表示します。\n"
           "LINKFILE: このマシンのパス (/srv/nc/job.lst, ./job.lst) か\n"
           "リストと同じ書き方のパス (D:\\NC\\JOB.LST)。フォルダの無い名前だけでは\n"
           "読み込みません。名前が \"-\" で始まるリンクファイルは ./--help のように\n"
           "フォルダを付けて書きます (-- の後ろはオプションとして扱いません)。\n"
           "\n"
           "オプション:\n"
           "  --help, -h   この使い方を表示します\n"
           "  --version    バージョンを表示します\n"
           "\n"
           "設定ファイル: "
        + settingsPath
        + "\n"
          "端末からの確認、コピー、結合: vorpel-batch --help\n";
}

std::string vorpelVersionText()
{
    return std::string("vorpel ") + VORPEL_VERSION + "\n";
}

} // namespace vorpel
