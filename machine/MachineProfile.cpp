#include "machine/MachineProfile.h"

#include "core/IniDocument.h"
#include "core/PlainText.h"
#include "machine/MachineWords.h"
#include "system/Cp932Codec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <span>
#include <utility>
#include <variant>

namespace vorpel {
namespace {

constexpr std::string_view kSectionPrefix = "Machine.";

// Which channels a key belongs to.
enum ChannelBits : unsigned {
    kFtp = 1u << 0,
    kSerial = 1u << 1,
    kFolder = 1u << 2,
    kAnyChannel = kFtp | kSerial | kFolder,
};

unsigned bitOf(MachineChannelKind kind)
{
    switch (kind) {
    case MachineChannelKind::Ftp: return kFtp;
    case MachineChannelKind::Serial: return kSerial;
    case MachineChannelKind::Folder: return kFolder;
    }
    return 0;
}

// A whole decimal number, nothing else: a hand-written "9600 " is trimmed by the file's rules,
// but "96OO" or "0x2580" in a machine's setting is a mistake to be shown, not a default to fall
// back to.
template <typename Number>
std::optional<Number> decimalOf(std::string_view text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

std::optional<int> intIn(std::string_view text, int first, int last)
{
    const auto number = decimalOf<int>(text);
    if (!number || *number < first || *number > last)
        return std::nullopt;
    return number;
}

bool setInt(int& field, std::string_view text, int first, int last)
{
    const auto number = intIn(text, first, last);
    if (number)
        field = *number;
    return number.has_value();
}

bool setFlag(bool& field, std::string_view text)
{
    if (text != "0" && text != "1")
        return false;
    field = text == "1";
    return true;
}

template <typename Enum>
bool setWord(Enum& field, std::optional<Enum> word)
{
    if (word)
        field = *word;
    return word.has_value();
}

// Values the program hands to libcurl, the host's file system or the control are UTF-8; the
// settings file is code page 932.
bool setUtf8(std::string& field, std::string_view text)
{
    auto converted = cp932ToUtf8(text);
    if (converted)
        field = std::move(*converted);
    return converted.has_value();
}

bool hasControlByte(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// Text handed on to libcurl or the host: a control byte in it is a mistake, never meant.
bool setText(std::string& field, std::string_view text)
{
    return !hasControlByte(text) && setUtf8(field, text);
}

// A host name, an IPv4 address or a bracketed IPv6 one: the host goes into the URL the FTP
// channel builds, where "/", "@" or a blank would make it another host or path.
bool setHost(std::string& field, std::string_view text)
{
    if (text.empty() || text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                               "0123456789.-_:[]") != std::string_view::npos)
        return false;
    field = std::string(text);
    return true;
}

// A device is a host path: absolute, so that it never depends on where the program was started.
bool setDevice(std::string& field, std::string_view text)
{
    return !text.empty() && text.front() == '/' && setText(field, text);
}

// The rates every serial port and every control's parameter table know.
constexpr std::array<int, 12> kBaudRates{110,  150,  300,   600,   1200,  2400,
                                          4800, 9600, 19200, 38400, 57600, 115200};

bool setBaud(int& field, std::string_view text)
{
    const auto number = decimalOf<int>(text);
    for (const int rate : kBaudRates) {
        if (number && *number == rate) {
            field = rate;
            return true;
        }
    }
    return false;
}

bool setONumbers(std::optional<ONumberRange>& field, std::string_view text)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos)
        return false;
    auto trimmed = [](std::string_view part) {
        const std::size_t first = part.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            return std::string_view{};
        return part.substr(first, part.find_last_not_of(" \t") - first + 1);
    };
    const auto first = intIn(trimmed(text.substr(0, dash)), 0, 99999);
    const auto last = intIn(trimmed(text.substr(dash + 1)), 0, 99999);
    if (!first || !last || *first > *last)
        return false;
    field = ONumberRange{*first, *last};
    return true;
}

template <typename Number>
bool setAtLeastOne(std::optional<Number>& field, std::string_view text)
{
    const auto number = decimalOf<Number>(text);
    if (!number || *number < 1)
        return false;
    field = *number;
    return true;
}

using Apply = bool (*)(MachineProfile& profile, std::string_view value);

struct KeyRule {
    std::string_view name;
    unsigned channels;
    Apply apply;
    std::string_view allowed; // what the message says may be written
    bool required = false;    // for the channels it belongs to
};

// Every key a profile may hold, each written once: the reader, its messages and the required
// keys all read this table. Channel itself is read before the others, since it decides which
// of them belong.
std::span<const KeyRule> keyRules()
{
    static const KeyRule rules[] = {
        {"Channel", kAnyChannel, [](MachineProfile&, std::string_view) { return true; },
         "ftp、serial、folder", true},
        {"Eob", kAnyChannel,
         [](MachineProfile& p, std::string_view v) { return setWord(p.eob, lineEndFromWord(v)); },
         "CRLF、LF、CR、asis"},
        {"Percent", kAnyChannel, [](MachineProfile& p, std::string_view v) { return setFlag(p.percent, v); },
         "0、1"},
        {"Names", kAnyChannel,
         [](MachineProfile& p, std::string_view v) { return setWord(p.names, namingFromWord(v)); },
         "asis、onumber"},
        {"Extension", kAnyChannel,
         [](MachineProfile& p, std::string_view v) { return setText(p.extension, v); }, "拡張子"},
        {"MaxName", kAnyChannel,
         [](MachineProfile& p, std::string_view v) { return setAtLeastOne(p.maxName, v); },
         "1 以上の数"},
        {"Ascii", kAnyChannel, [](MachineProfile& p, std::string_view v) { return setFlag(p.ascii, v); },
         "0、1"},
        {"MaxBytes", kAnyChannel,
         [](MachineProfile& p, std::string_view v) { return setAtLeastOne(p.maxBytes, v); },
         "1 以上の数"},
        {"ONumbers", kAnyChannel,
         [](MachineProfile& p, std::string_view v) { return setONumbers(p.oNumbers, v); },
         "0 から 99999 までの「最初-最後」（1-9999 など）"},
        {"Join", kAnyChannel, [](MachineProfile& p, std::string_view v) { return setFlag(p.join, v); },
         "0、1"},

        {"Host", kFtp, [](MachineProfile& p, std::string_view v) { return setHost(p.ftp.host, v); },
         "ホスト名または IP アドレス", true},
        {"Port", kFtp, [](MachineProfile& p, std::string_view v) { return setInt(p.ftp.port, v, 1, 65535); },
         "1 から 65535 までの数"},
        {"User", kFtp, [](MachineProfile& p, std::string_view v) { return setText(p.ftp.user, v); },
         "ユーザー名"},
        // The remote folder for ftp, the mounted share's program path for folder.
        {"Folder", kFtp | kFolder,
         [](MachineProfile& p, std::string_view v) {
             if (p.channel == MachineChannelKind::Ftp)
                 return setText(p.ftp.folder, v);
             if (v.empty() || hasControlByte(v))
                 return false;
             p.folder = std::string(v);
             return true;
         },
         "フォルダー"},
        {"Passive", kFtp, [](MachineProfile& p, std::string_view v) { return setFlag(p.ftp.passive, v); },
         "0、1"},
        {"Tls", kFtp, [](MachineProfile& p, std::string_view v) { return setWord(p.ftp.tls, tlsFromWord(v)); },
         "none、explicit"},
        {"Rename", kFtp, [](MachineProfile& p, std::string_view v) { return setFlag(p.ftp.rename, v); },
         "0、1"},
        {"ReadBack", kFtp, [](MachineProfile& p, std::string_view v) { return setFlag(p.ftp.readBack, v); },
         "0、1"},
        {"CaFile", kFtp, [](MachineProfile& p, std::string_view v) { return setText(p.ftp.caFile, v); },
         "CA 証明書のファイル"},
        {"Timeout", kFtp | kSerial,
         [](MachineProfile& p, std::string_view v) {
             return setInt(p.channel == MachineChannelKind::Ftp ? p.ftp.timeoutSeconds
                                                                : p.serial.timeoutSeconds,
                           v, 1, 3600);
         },
         "1 から 3600 までの秒数"},

        {"Device", kSerial,
         [](MachineProfile& p, std::string_view v) { return setDevice(p.serial.device, v); },
         "デバイス（/dev/ttyUSB0 など）", true},
        {"Baud", kSerial, [](MachineProfile& p, std::string_view v) { return setBaud(p.serial.baud, v); },
         "110、150、300、600、1200、2400、4800、9600、19200、38400、57600、115200"},
        {"DataBits", kSerial,
         [](MachineProfile& p, std::string_view v) { return setInt(p.serial.dataBits, v, 7, 8); }, "7、8"},
        {"Parity", kSerial,
         [](MachineProfile& p, std::string_view v) { return setWord(p.serial.parity, parityFromWord(v)); },
         "E、O、N"},
        {"StopBits", kSerial,
         [](MachineProfile& p, std::string_view v) { return setInt(p.serial.stopBits, v, 1, 2); }, "1、2"},
        {"Flow", kSerial,
         [](MachineProfile& p, std::string_view v) { return setWord(p.serial.flow, flowFromWord(v)); },
         "xon、rts、none"},
        {"DcCodes", kSerial,
         [](MachineProfile& p, std::string_view v) { return setFlag(p.serial.dcCodes, v); }, "0、1"},
        {"Leader", kSerial,
         [](MachineProfile& p, std::string_view v) { return setInt(p.serial.leader, v, 0, 10000); },
         "0 から 10000 までの数"},
        {"Mode", kSerial,
         [](MachineProfile& p, std::string_view v) { return setWord(p.serial.mode, modeFromWord(v)); },
         "memory、drip"},
    };
    return rules;
}

const KeyRule* ruleOf(std::string_view key)
{
    for (const KeyRule& rule : keyRules())
        if (equalsIgnoringAsciiCase(rule.name, key))
            return &rule;
    return nullptr;
}

std::string lineText(int line) { return std::to_string(line) + " 行目"; }

// Text of the settings file shown in a message: UTF-8, whatever bytes it had.
std::string shown(std::string_view cp932)
{
    if (auto text = cp932ToUtf8(cp932))
        return *text;
    return "?";
}

ProfileError errorAt(const std::string& profile, std::string key, int line, std::string message)
{
    return ProfileError{profile, std::move(key), line, std::move(message)};
}

// Hand-written profiles get notes: a line starting with ";" or "#" is one, "=" or not.
bool isComment(std::string_view text)
{
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

// One section, read into a profile or refused with its first fault: a line that is no key line,
// then Channel (which decides the keys that belong), then the keys in line order, then a
// required key that is missing.
std::variant<MachineProfile, ProfileError> readProfile(const IniSection& section,
                                                       const std::string& name)
{
    const std::string machine = "機械 " + name;
    MachineProfile profile;
    profile.name = name;
    profile.line = section.line;

    for (const IniTextLine& other : section.otherLines) {
        if (!isComment(other.text))
            return errorAt(name, "", other.line,
                           machine + " の " + lineText(other.line) + "は「キー=値」の形ではありません。");
    }
    std::vector<const IniKeyLine*> keys;
    for (const IniKeyLine& key : section.keys)
        if (!isComment(key.key))
            keys.push_back(&key);

    const IniKeyLine* channelLine = nullptr;
    for (const IniKeyLine* key : keys) {
        if (equalsIgnoringAsciiCase(key->key, "Channel")) {
            channelLine = key;
            break;
        }
    }
    if (channelLine == nullptr)
        return errorAt(name, "Channel", section.line,
                       machine + "（" + lineText(section.line) + "）に設定 Channel がありません。");
    const auto channel = channelFromWord(channelLine->value);
    if (!channel)
        return errorAt(name, "Channel", channelLine->line,
                       machine + " の設定 Channel（" + lineText(channelLine->line) + "）の値 \"" +
                           shown(channelLine->value) + "\" が正しくありません（使える値: " +
                           std::string(keyRules().front().allowed) + "）。");
    profile.channel = *channel;

    std::map<const KeyRule*, int> seen;
    for (const IniKeyLine* keyLine : keys) {
        const IniKeyLine& key = *keyLine;
        const KeyRule* rule = ruleOf(key.key);
        // A password written here would lie in a file every user of the machine may read:
        // the profile is refused with the places a password is taken from instead. The value
        // itself is never repeated.
        if (rule == nullptr && equalsIgnoringAsciiCase(key.key, "Password"))
            return errorAt(name, "Password", key.line,
                           machine + " の設定 Password（" + lineText(key.line) +
                               "）: パスワードは設定ファイルに書けません。~/.netrc に書くか、"
                               "vorpel-batch の --password-stdin で渡してください。");
        if (rule == nullptr)
            return errorAt(name, shown(key.key), key.line,
                           machine + " の設定 " + shown(key.key) + "（" + lineText(key.line) +
                               "）は知らないキーです。");
        const std::string keyName(rule->name);
        if ((rule->channels & bitOf(profile.channel)) == 0)
            return errorAt(name, keyName, key.line,
                           machine + " の設定 " + keyName + "（" + lineText(key.line) +
                               "）は Channel=" + std::string(channelWord(profile.channel)) +
                               " の機械には使えません。");
        if (const auto earlier = seen.find(rule); earlier != seen.end())
            return errorAt(name, keyName, key.line,
                           machine + " の設定 " + keyName + " が 2 度書かれています（" +
                               lineText(earlier->second) + "と " + lineText(key.line) + "）。");
        seen.emplace(rule, key.line);
        if (!rule->apply(profile, key.value))
            return errorAt(name, keyName, key.line,
                           machine + " の設定 " + keyName + "（" + lineText(key.line) + "）の値 \"" +
                               shown(key.value) + "\" が正しくありません（使える値: " +
                               std::string(rule->allowed) + "）。");
    }

    for (const KeyRule& rule : keyRules()) {
        if (rule.required && (rule.channels & bitOf(profile.channel)) != 0 && !seen.count(&rule))
            return errorAt(name, std::string(rule.name), section.line,
                           machine + "（" + lineText(section.line) + "）に設定 " +
                               std::string(rule.name) + " がありません。");
    }
    // Folder is required by the folder channel alone: ftp has a login folder to fall back on.
    if (profile.channel == MachineChannelKind::Folder && profile.folder.empty())
        return errorAt(name, "Folder", section.line,
                       machine + "（" + lineText(section.line) + "）に設定 Folder がありません。");
    return profile;
}

bool isMachineSection(std::string_view sectionName)
{
    return sectionName.size() >= kSectionPrefix.size() &&
           equalsIgnoringAsciiCase(sectionName.substr(0, kSectionPrefix.size()), kSectionPrefix);
}

std::string_view trimmedName(std::string_view sectionName)
{
    std::string_view name = sectionName.substr(kSectionPrefix.size());
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

} // namespace

const MachineProfile* MachineProfiles::find(std::string_view name) const
{
    for (const MachineProfile& profile : profiles)
        if (equalsIgnoringAsciiCase(profile.name, name))
            return &profile;
    return nullptr;
}

const ProfileError* MachineProfiles::errorFor(std::string_view name) const
{
    for (const ProfileError& error : errors)
        if (equalsIgnoringAsciiCase(error.profile, name))
            return &error;
    return nullptr;
}

MachineProfiles readMachineProfiles(std::string_view settingsBytes)
{
    struct Candidate {
        const IniSection* section;
        std::string name; // UTF-8
    };
    const std::vector<IniSection> sections = IniDocument::parse(settingsBytes).sections();
    std::vector<Candidate> candidates;
    for (const IniSection& section : sections)
        if (isMachineSection(section.name))
            candidates.push_back(Candidate{&section, shown(trimmedName(section.name))});

    MachineProfiles result;
    for (const Candidate& candidate : candidates) {
        const int line = candidate.section->line;
        if (candidate.name.empty()) {
            result.errors.push_back(errorAt("", "", line,
                                            "[" + shown(candidate.section->name) + "]（" +
                                                lineText(line) + "）に機械の名前がありません。"));
            continue;
        }
        // Two sections of one name (ASCII case ignored): neither is used, since the program
        // cannot know which one the shop meant.
        const Candidate* other = nullptr;
        for (const Candidate& each : candidates) {
            if (&each != &candidate && equalsIgnoringAsciiCase(each.name, candidate.name)) {
                other = &each;
                break;
            }
        }
        if (other != nullptr) {
            result.errors.push_back(errorAt(candidate.name, "", line,
                                            "機械 " + candidate.name + " は " + lineText(line) +
                                                "と " + lineText(other->section->line) +
                                                "の 2 か所に書かれています。どちらも使いません。"));
            continue;
        }
        auto read = readProfile(*candidate.section, candidate.name);
        if (auto* profile = std::get_if<MachineProfile>(&read))
            result.profiles.push_back(std::move(*profile));
        else
            result.errors.push_back(std::move(std::get<ProfileError>(read)));
    }
    return result;
}

} // namespace vorpel
