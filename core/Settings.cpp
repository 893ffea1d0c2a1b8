#include "core/Settings.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace vorpel {

namespace {

constexpr std::string_view kMainSection = "Main";
constexpr std::string_view kRecentSection = "Recent File List";
constexpr std::string_view kSettingSection = "Setting";
constexpr std::array<std::string_view, 5> kRecentKeys = {"File1", "File2", "File3", "File4",
                                                         "File5"};

// Digits only, in base; none when a character is no digit or the number does not fit 32 bits.
std::optional<std::int64_t> parseDigits(std::string_view digits, int base)
{
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value, base);
    if (error != std::errc() || ptr != end || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return value;
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

int readInteger(const IniDocument& ini, std::string_view section, std::string_view key,
                int fallback)
{
    const auto text = ini.value(section, key);
    if (!text)
        return fallback;
    return parseIniInteger(*text).value_or(fallback);
}

std::string readString(const IniDocument& ini, std::string_view section, std::string_view key,
                       const std::string& fallback)
{
    return ini.value(section, key).value_or(fallback);
}

void writeInteger(IniDocument& ini, std::string_view section, std::string_view key, int value)
{
    ini.setValue(section, key, std::to_string(value));
}

} // namespace

std::optional<int> parseIniInteger(std::string_view text)
{
    if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
        const auto value = parseDigits(text.substr(text.front() == '$' ? 1 : 2), 16);
        // from_chars would take a sign after the prefix; a hexadecimal setting has none.
        if (!value || text.find('-') != std::string_view::npos
            || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(*value);
    }
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !isDecimalDigit(digits.front()))
        return std::nullopt;
    const auto magnitude = parseDigits(digits, 10);
    if (!magnitude)
        return std::nullopt;
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

Settings readSettings(const IniDocument& ini)
{
    const Settings defaults;
    Settings s;
    s.Left = readInteger(ini, kMainSection, "Left", defaults.Left);
    s.Top = readInteger(ini, kMainSection, "Top", defaults.Top);
    s.Width = readInteger(ini, kMainSection, "Width", defaults.Width);
    s.Height = readInteger(ini, kMainSection, "Height", defaults.Height);
    s.DirPath = readString(ini, kMainSection, "DirPath", defaults.DirPath);
    s.CopyPath = readString(ini, kMainSection, "CopyPath", defaults.CopyPath);
    for (std::size_t i = 0; i < kRecentKeys.size(); ++i)
        s.Files[i] = readString(ini, kRecentSection, kRecentKeys[i], defaults.Files[i]);
    s.Mask_No = readInteger(ini, kSettingSection, "Mask_No", defaults.Mask_No);
    s.User1_Name = readString(ini, kSettingSection, "User1_Name", defaults.User1_Name);
    s.User1_Mask = readString(ini, kSettingSection, "User1_Mask", defaults.User1_Mask);
    s.User2_Name = readString(ini, kSettingSection, "User2_Name", defaults.User2_Name);
    s.User2_Mask = readString(ini, kSettingSection, "User2_Mask", defaults.User2_Mask);
    return s;
}

void writeSettings(IniDocument& ini, const Settings& s)
{
    writeInteger(ini, kMainSection, "Top", s.Top);
    writeInteger(ini, kMainSection, "Left", s.Left);
    writeInteger(ini, kMainSection, "Width", s.Width);
    writeInteger(ini, kMainSection, "Height", s.Height);
    ini.setValue(kMainSection, "DirPath", s.DirPath);
    ini.setValue(kMainSection, "CopyPath", s.CopyPath);
    for (std::size_t i = 0; i < kRecentKeys.size(); ++i)
        ini.setValue(kRecentSection, kRecentKeys[i], s.Files[i]);
    writeInteger(ini, kSettingSection, "Mask_No", s.Mask_No);
    ini.setValue(kSettingSection, "User1_Name", s.User1_Name);
    ini.setValue(kSettingSection, "User1_Mask", s.User1_Mask);
    ini.setValue(kSettingSection, "User2_Name", s.User2_Name);
    ini.setValue(kSettingSection, "User2_Mask", s.User2_Mask);
}

} // namespace vorpel
