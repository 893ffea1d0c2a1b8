#pragma once
// The pieces of vorpel-batch's --json report: compact JSON, one line, written the way scripts
// have always read it (members in key order, integers in full, text as UTF-8).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// A JSON string: text (valid UTF-8) between quotes. '"', '\' and the control characters below
// 0x20 are escaped (\b \f \n \r \t, the rest as \u00xx); every other character, '/' and
// DEL included, is written as it is.
std::string jsonString(std::string_view utf8Text);

// A JSON array of values already written as JSON.
std::string jsonArray(const std::vector<std::string>& values);

// A JSON object built member by member. The members are written in the byte order of their
// keys (for the ASCII keys the report uses, the order scripts have always read them in),
// whatever order they were set in; setting a key again replaces its value.
class JsonObject {
public:
    void setInteger(const std::string& key, std::int64_t value);
    void setBool(const std::string& key, bool value);
    void setNull(const std::string& key);
    // A value already written as JSON (an array, an object).
    void setJson(const std::string& key, std::string json);

    std::string text() const;

private:
    std::map<std::string, std::string> members_;
};

} // namespace vorpel
