/*
 * Moves settings between the ini document, the Settings struct and the AppState, driven by one
 * table, kSettingsKeys. Each key there names its section, default, field and, for some, a kept
 * field in the state. Values travel as a SettingsValue: valueIn takes one out of a struct and
 * setValueIn puts one in, so the four public loops need no code per setting. Integers pass through
 * parseIniInteger on the way in, and a text it refuses gives way to the key's default.
 */
#include "core/Settings.h"

#include "core/SettingsKeys.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <variant>

namespace vorpel {

namespace {

// A key's value on its way between the file and a struct.
using SettingsValue = std::variant<int, std::string>;

// Joins several lambdas into one visitor, so std::visit picks the one that matches the kind of
// field held.
template <class... Ways>
struct Overloaded : Ways... {
    using Ways::operator()...;
};

template <class Struct>
constexpr bool holdsInteger(const SettingsField<Struct>& field)
{
    return std::holds_alternative<int Struct::*>(field);
}

// A recent file slot counts as text too: it is one string in an array, reached by its index.
template <class Struct>
constexpr bool holdsText(const SettingsField<Struct>& field)
{
    return std::holds_alternative<std::string Struct::*>(field)
        || std::holds_alternative<RecentFileSlot<Struct>>(field);
}

// Every key's default, field and kept field are of one kind, so a value never meets a field of
// the other kind.
constexpr bool kindsAgree()
{
    for (const SettingsKey& key : kSettingsKeys) {
        const bool integer = std::holds_alternative<int>(key.fallback);
        if (integer ? !holdsInteger(key.field) : !holdsText(key.field))
            return false;
        // Only the kept field may be absent; a monostate in key.field fails the test above.
        if (!std::holds_alternative<std::monostate>(key.kept)
            && (integer ? !holdsInteger(key.kept) : !holdsText(key.kept)))
            return false;
    }
    return true;
}
// Checked at compile time, because std::get in setValueIn would throw on a value of the other
// kind.
static_assert(kindsAgree(), "a settings key's default and fields must be of one kind");

template <class Struct>
SettingsValue valueIn(const Struct& object, const SettingsField<Struct>& field)
{
    // An absent field yields a default SettingsValue, which is the integer 0, so callers must not
    // store it as if it were a setting.
    return std::visit(
        Overloaded{
            [](std::monostate) { return SettingsValue(); },
            [&](int Struct::*member) { return SettingsValue(object.*member); },
            [&](std::string Struct::*member) { return SettingsValue(object.*member); },
            [&](RecentFileSlot<Struct> slot) {
                return SettingsValue((object.*slot.files)[slot.index]);
            },
        },
        field);
}

template <class Struct>
void setValueIn(Struct& object, const SettingsField<Struct>& field, SettingsValue value)
{
    // An absent field ignores the value, which lets keepSettings run over all keys without a test.
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](int Struct::*member) { object.*member = std::get<int>(value); },
                   [&](std::string Struct::*member) {
                       object.*member = std::move(std::get<std::string>(value));
                   },
                   [&](RecentFileSlot<Struct> slot) {
                       (object.*slot.files)[slot.index] = std::move(std::get<std::string>(value));
                   },
               },
               field);
}

// Digits only, in base; none when a character is no digit or the number does not fit 32 bits.
std::optional<std::int64_t> parseDigits(std::string_view digits, int base)
{
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value, base);
    // ptr != end refuses trailing characters, as in "12a", which from_chars alone would accept as
    // 12.
    if (error != std::errc() || ptr != end || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return value;
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int> parseIniInteger(std::string_view text)
{
    if (text.starts_with('$') || text.starts_with("0x") || text.starts_with("0X")) {
        // "$1F" drops one character and "0x1F" two; both give 31. "0xFFFFFFFF" fits parseDigits
        // but is refused below as larger than an int, not wrapped to -1.
        const auto value = parseDigits(text.substr(text.front() == '$' ? 1 : 2), 16);
        // from_chars would take a sign after the prefix; a hexadecimal setting has none.
        if (!value || text.find('-') != std::string_view::npos
            || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(*value);
    }
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative ? text.substr(1) : text;
    // from_chars takes a minus itself, so "--5" would get through as a number if the first
    // character after the sign were not checked.
    if (digits.empty() || !isDecimalDigit(digits.front()))
        return std::nullopt;
    const auto magnitude = parseDigits(digits, 10);
    if (!magnitude)
        return std::nullopt;
    // The sign is applied in 64 bits, so -2147483648 is accepted while 2147483648 is refused.
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

Settings readSettings(const IniDocument& ini)
{
    Settings settings;
    for (const SettingsKey& key : kSettingsKeys) {
        const std::optional<std::string> text = ini.value(key.section, key.name);
        SettingsValue value;
        // The default serves both a missing key and an integer that does not parse; a text value
        // is taken as it stands.
        if (const int* fallback = std::get_if<int>(&key.fallback))
            value = text ? parseIniInteger(*text).value_or(*fallback) : *fallback;
        else
            value = text ? *text : std::string(std::get<std::string_view>(key.fallback));
        setValueIn(settings, key.field, std::move(value));
    }
    return settings;
}

void writeSettings(IniDocument& ini, const Settings& s)
{
    for (const SettingsKey& key : kSettingsKeys) {
        const SettingsValue value = valueIn(s, key.field);
        // Integers are written in decimal whatever form they were read in: "$1F" comes back as
        // "31".
        ini.setValue(key.section, key.name,
                     std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value))
                                                        : std::get<std::string>(value));
    }
}

void keepSettings(const Settings& settings, AppState& state)
{
    for (const SettingsKey& key : kSettingsKeys)
        setValueIn(state, key.kept, valueIn(settings, key.field));
}

Settings keptSettings(const AppState& state)
{
    Settings settings;
    for (const SettingsKey& key : kSettingsKeys) {
        // Without this test a key that is not kept would set its integer field to 0, or throw for
        // a text field, instead of leaving the value a new Settings starts with.
        if (!std::holds_alternative<std::monostate>(key.kept))
            setValueIn(settings, key.field, valueIn(state, key.kept));
    }
    return settings;
}

} // namespace vorpel
