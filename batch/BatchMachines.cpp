/*
 * Turns the settings file's machine profiles into what the batch commands need, and prints them
 * for the machines command. Reading comes first: readBatchMachineProfiles yields usable profiles
 * and the errors of those left out, and namedProfile picks one by name or explains why it can't.
 * batchSendSources and batchCredentials prepare the programs and the password of a run.
 * runMachines sends every usable profile through keySettings and profileDestinationText, so the
 * JSON and the plain listing show the same settings. Failures travel as message strings and exit
 * codes set through reference parameters.
 */
#include "batch/BatchMachines.h"

#include "batch/BatchContext.h"
#include "batch/BatchOptions.h"
#include "batch/BatchReport.h"
#include "batch/BatchRun.h"
#include "batch/JsonText.h"
#include "batch/TerminalText.h"
#include "core/FileError.h"
#include "core/Scan.h"
#include "core/Utf8Text.h"
#include "machine/ChannelFactory.h"
#include "machine/MachineWords.h"
#include "system/Cp932Codec.h"
#include "system/FileIo.h"
#include "system/FileNamespace.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace vorpel {

// A FileError ends up either as an empty result without an error or as text in error, depending on
// who chose the path. Callers must look at error as well, because both cases return no profiles.
MachineProfiles readBatchMachineProfiles(const BatchOptions& options, const BatchEnvironment& env,
                                         std::string& error)
{
    const std::string path =
        options.settingsFile ? *options.settingsFile : defaultBatchSettingsPath(env);
    try {
        return readMachineProfiles(readHostFile(env.system, path, path, kSmallFileLimit));
    } catch (const FileError& failure) {
        // The windows' own settings file may be missing: no machine is set up then.
        if (!options.settingsFile && failure.isMissing())
            return {};
        // A file named with --settings gets here even when it is merely missing: the user asked
        // for that very file, so silence would hide a mistyped path.
        error = fileErrorText(failure);
        return {};
    }
}

// message and exitCode are written only when nullptr is returned, so a caller may read them only
// then.
const MachineProfile* namedProfile(const MachineProfiles& profiles, const std::string& name,
                                   std::string& message, int& exitCode)
{
    if (const MachineProfile* profile = profiles.find(name))
        return profile;
    // Looked up second: a profile that exists but was left out for an error gives kExitIncomplete
    // with the reason, while a name the file doesn't have is a usage error.
    if (const ProfileError* error = profiles.errorFor(name)) {
        message = "機械 " + name + " の設定に誤りが有るので使えません: " + error->message;
        exitCode = kExitIncomplete;
        return nullptr;
    }
    message = "機械 " + name + " の設定 ([Machine." + name
        + "]) が設定ファイルに有りません。(vorpel-batch machines で一覧を表示します)";
    exitCode = kExitUsage;
    return nullptr;
}

// Builds one source per found file by index: the path found, where it resolves to, and the list's
// own spelling. An unresolved path leaves an empty second field instead of dropping the file, so
// the result keeps the length and order of found.
std::vector<SendSource> batchSendSources(BatchContext& context,
                                         const std::vector<std::string>& shownLines)
{
    const std::vector<std::string> found = splitFoundFiles(context.scan(shownLines));
    // Asked for after the scan above, and paired with found by position; the bounds check below
    // gives an empty spelling if this list is the shorter one.
    const std::vector<std::string> listed = context.listedFound();
    std::vector<SendSource> sources;
    sources.reserve(found.size());
    // The scan's folders are read once more here, then kept: a path spelled in another letter
    // case than the disk's would otherwise read its folders again for every program.
    FileNamespace::CacheScope cache(context.files);
    for (std::size_t i = 0; i < found.size(); ++i)
        sources.push_back({found[i], context.files.resolve(found[i]).value_or(std::string()),
                           i < listed.size() ? listed[i] : std::string()});
    return sources;
}

// Without --password-stdin the credentials stay as constructed and standard input is not touched.
// Otherwise one line becomes the password, without its line end.
ChannelCredentials batchCredentials(const BatchOptions& options, std::string& error)
{
    ChannelCredentials credentials;
    if (!options.passwordStdin)
        return credentials;
    // A terminal shows nothing of the password while it is typed.
    termios saved{};
    // saved holds real settings only when both calls succeed, so this flag guards both switching
    // the echo off and putting it back. Piped input skips both.
    const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    bool ended = false;
    char c = 0;
    // Read one byte at a time, straight from the descriptor, so nothing after the newline is taken
    // from standard input. A read interrupted by a signal is tried again.
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n') {
            // A bare newline counts as a line and gives an empty password; so does text that ends
            // without a newline. Only input that ends before any byte leaves ended false.
            ended = got > 0 || !line.empty();
            break;
        }
        line += c;
    }
    // Restored before the outcome is judged, so the error return below also leaves the terminal
    // echoing again.
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // A line ending in CR LF would otherwise put the CR into the password: "abc\r\n" has to give
    // "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!ended) {
        error = "--password-stdin: 標準入力からパスワードを読めません。";
        return credentials;
    }
    credentials.password = std::move(line);
    return credentials;
}

namespace {

std::string bit(bool on)
{
    return on ? "1" : "0";
}

// The key settings of a profile as "Key=value" words, in the settings file's spelling.
std::vector<std::pair<std::string, std::string>> keySettings(const MachineProfile& profile)
{
    // These three are listed for every profile; the optional ones below appear only when they are
    // set, so a missing word means the setting is absent. The order here is the order in the plain
    // listing.
    std::vector<std::pair<std::string, std::string>> keys = {
        {"Eob", std::string(lineEndWord(profile.eob))},
        {"Percent", bit(profile.percent)},
        {"Names", std::string(namingWord(profile.names))},
    };
    if (!profile.extension.empty())
        keys.emplace_back("Extension", profile.extension);
    if (profile.maxName)
        keys.emplace_back("MaxName", std::to_string(*profile.maxName));
    if (profile.ascii)
        keys.emplace_back("Ascii", "1");
    if (profile.maxBytes)
        keys.emplace_back("MaxBytes", std::to_string(*profile.maxBytes));
    // The range is written with a hyphen: first 1000 and last 1999 give "1000-1999".
    if (profile.oNumbers)
        keys.emplace_back("ONumbers",
                          std::to_string(profile.oNumbers->first) + "-"
                              + std::to_string(profile.oNumbers->last));
    if (profile.join)
        keys.emplace_back("Join", "1");
    // Only the settings of the profile's own channel follow. Timeout is one key with two sources,
    // the FTP or the serial field, and a folder adds nothing.
    switch (profile.channel) {
    case MachineChannelKind::Ftp:
        if (!profile.ftp.user.empty())
            keys.emplace_back("User", profile.ftp.user);
        keys.emplace_back("Passive", bit(profile.ftp.passive));
        keys.emplace_back("Tls", std::string(tlsWord(profile.ftp.tls)));
        if (!profile.ftp.caFile.empty())
            keys.emplace_back("CaFile", profile.ftp.caFile);
        keys.emplace_back("Rename", bit(profile.ftp.rename));
        keys.emplace_back("ReadBack", bit(profile.ftp.readBack));
        keys.emplace_back("Timeout", std::to_string(profile.ftp.timeoutSeconds));
        break;
    case MachineChannelKind::Serial:
        keys.emplace_back("Baud", std::to_string(profile.serial.baud));
        keys.emplace_back("DataBits", std::to_string(profile.serial.dataBits));
        keys.emplace_back("Parity", std::string(parityWord(profile.serial.parity)));
        keys.emplace_back("StopBits", std::to_string(profile.serial.stopBits));
        keys.emplace_back("Flow", std::string(flowWord(profile.serial.flow)));
        keys.emplace_back("DcCodes", bit(profile.serial.dcCodes));
        keys.emplace_back("Leader", std::to_string(profile.serial.leader));
        keys.emplace_back("Mode", std::string(modeWord(profile.serial.mode)));
        keys.emplace_back("Timeout", std::to_string(profile.serial.timeoutSeconds));
        break;
    case MachineChannelKind::Folder:
        break;
    }
    return keys;
}

// Setting values are all JSON strings, numbers and switches included ("Timeout": "30"), while line
// is a JSON integer. Text that can come from the settings file passes through decodedUtf8 before
// it is quoted.
std::string profileJson(const MachineProfile& profile, const FileNamespace& files)
{
    JsonObject entry;
    entry.setJson("name", jsonString(decodedUtf8(profile.name)));
    entry.setJson("channel", jsonString(channelWord(profile.channel)));
    entry.setJson("destination", jsonString(decodedUtf8(profileDestinationText(profile, files))));
    entry.setInteger("line", profile.line);
    JsonObject settings;
    for (const auto& [key, value] : keySettings(profile))
        settings.setJson(key, jsonString(decodedUtf8(value)));
    entry.setJson("settings", settings.text());
    return entry.text();
}

} // namespace

std::string profileDestinationText(const MachineProfile& profile, const FileNamespace& files)
{
    return profileDestination(profile, files);
}

// Errors go to env.err in both output forms, and the usable profiles are still listed after them.
// Any error makes the exit code kExitIncomplete, also when other profiles are fine.
int runMachines(const BatchOptions& options, FileNamespace& files, const BatchEnvironment& env)
{
    std::string readError;
    const MachineProfiles profiles = readBatchMachineProfiles(options, env, readError);
    int exitCode = kExitDone;
    if (!readError.empty()) {
        env.err << "vorpel-batch: " << escapeControls(readError) << std::endl;
        exitCode = kExitIncomplete;
    }
    // Each profile left out is said with its key and line, where the user looks first.
    for (const ProfileError& error : profiles.errors)
        env.err << "vorpel-batch: " << escapeControls(error.message) << std::endl;
    if (!profiles.errors.empty())
        exitCode = kExitIncomplete;

    // The JSON form repeats the errors in the object, under leftOut and error, and carries the
    // same exit code that is returned.
    if (options.json) {
        JsonObject object;
        object.setInteger("formatVersion", kBatchJsonFormat);
        object.setJson("command", jsonString("machines"));
        std::vector<std::string> usable;
        for (const MachineProfile& profile : profiles.profiles)
            usable.push_back(profileJson(profile, files));
        object.setJson("machines", jsonArray(usable));
        std::vector<std::string> leftOut;
        for (const ProfileError& error : profiles.errors) {
            JsonObject entry;
            entry.setJson("name", jsonString(decodedUtf8(error.profile)));
            // setJson takes finished JSON text, so this null is the bare JSON value and not a
            // quoted word.
            entry.setJson("key", error.key.empty() ? "null" : jsonString(decodedUtf8(error.key)));
            entry.setInteger("line", error.line);
            entry.setJson("message", jsonString(decodedUtf8(error.message)));
            leftOut.push_back(entry.text());
        }
        object.setJson("leftOut", jsonArray(leftOut));
        object.setJson("error", readError.empty() ? "null" : jsonString(decodedUtf8(readError)));
        object.setInteger("exitCode", exitCode);
        env.out << object.text() << "\n";
        return exitCode;
    }
    // Said only when the file gave neither profiles nor errors; after an error this line would
    // mislead.
    if (profiles.profiles.empty() && profiles.errors.empty() && readError.empty())
        env.out << "設定ファイルに機械 ([Machine.NAME]) が有りません。\n";
    for (const MachineProfile& profile : profiles.profiles) {
        std::string line = escapeControls(profile.name) + "  "
            + std::string(channelWord(profile.channel)) + "  "
            + escapeControls(profileDestinationText(profile, files)) + " ";
        for (const auto& [key, value] : keySettings(profile))
            line += " " + key + "=" + escapeControls(value);
        env.out << line << "\n";
    }
    return exitCode;
}

} // namespace vorpel
