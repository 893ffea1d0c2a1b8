/*
 * Builds JSON by appending to strings, with no tree behind it. Values pass between the pieces as
 * finished JSON: what jsonString and jsonArray return can go to JsonObject::setJson, and text()
 * quotes only the keys, copying each value as stored. Nothing checks a value handed over as JSON,
 * so callers must escape text first.
 */
#include "batch/JsonText.h"

namespace vorpel {

std::string jsonString(std::string_view utf8Text)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string json;
    json.reserve(utf8Text.size() + 2);
    json.push_back('"');
    for (const char c : utf8Text) {
        // Where char is signed, the UTF-8 byte 0xE3 would be -29, pass the test below 0x20 and be
        // escaped; as unsigned char it is 227 and is copied.
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\b':
            json += "\\b";
            break;
        case '\f':
            json += "\\f";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (byte < 0x20) {
                json += "\\u00";
                json.push_back(kHexDigits[byte >> 4]);
                json.push_back(kHexDigits[byte & 0xF]);
            } else {
                json.push_back(c);
            }
        }
    }
    json.push_back('"');
    return json;
}

std::string jsonArray(const std::vector<std::string>& values)
{
    std::string json = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            json.push_back(',');
        json += values[i];
    }
    json.push_back(']');
    return json;
}

void JsonObject::setInteger(const std::string& key, std::int64_t value)
{
    members_[key] = std::to_string(value);
}

void JsonObject::setBool(const std::string& key, bool value)
{
    members_[key] = value ? "true" : "false";
}

void JsonObject::setNull(const std::string& key)
{
    members_[key] = "null";
}

void JsonObject::setJson(const std::string& key, std::string json)
{
    members_[key] = std::move(json);
}

std::string JsonObject::text() const
{
    std::string json = "{";
    for (const auto& [key, value] : members_) {
        // The text starts as "{", so a size above 1 means a member already stands before this one.
        if (json.size() > 1)
            json.push_back(',');
        json += jsonString(key);
        json.push_back(':');
        json += value;
    }
    json.push_back('}');
    return json;
}

} // namespace vorpel
