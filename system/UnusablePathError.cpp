/*
 * Words the error for a host path the program cannot name, and keeps that path for whoever catches
 * it. With a refusal at hand, describe adds a second line giving the most exact reason its fields
 * allow. A typed path comes without a refusal and gets the headline alone.
 */
#include "system/UnusablePathError.h"

namespace vorpel {
namespace {

// Starts with the closing bracket: the opening one and the path are put before it.
constexpr char kHeadline[] = "」はこのプログラムでは扱えないファイル名です。";

std::string describe(const std::string& hostPath, const HostPathRefusal& refusal)
{
    std::string text = "「" + hostPath + kHeadline;
    // Tested before the general case below, which would also match a backslash and print it as it
    // is.
    if (refusal.becomes == "\\") {
        // Japanese fonts draw "\" as a yen sign, so the separator is named by its role.
        text += "\n名前「" + refusal.hostName + "」の「" + refusal.character
            + "」はシフトJISではフォルダの区切り(0x5C)になるため使えません。";
    } else if (!refusal.character.empty() && !refusal.becomes.empty()) {
        // "‾" exists in code page 932 only as "~", "〜" only as "～".
        text += "\n名前「" + refusal.hostName + "」の「" + refusal.character + "」はシフトJISでは「"
            + refusal.becomes + "」になるため使えません。";
    } else if (!refusal.character.empty()) {
        text += "\n名前「" + refusal.hostName + "」の「" + refusal.character
            + "」はシフトJISで表せない文字です。";
    } else if (!refusal.otherName.empty()) {
        text += "\n名前「" + refusal.hostName + "」はこのプログラムでは「" + refusal.otherName
            + "」を指してしまいます。";
    } else if (!refusal.hostName.empty()) {
        // Only the name is known here. When that is empty too, the headline stands alone.
        text +=
            "\n名前「" + refusal.hostName + "」はこのプログラムでは別の名前になってしまいます。";
    }
    return text;
}

} // namespace

UnusablePathError::UnusablePathError(const std::string& hostPath, const HostPathRefusal& refusal)
    : std::runtime_error(describe(hostPath, refusal)), hostPath_(hostPath)
{}

UnusablePathError::UnusablePathError(const std::string& typedPath)
    : std::runtime_error("「" + typedPath + kHeadline), hostPath_(typedPath)
{}

} // namespace vorpel
