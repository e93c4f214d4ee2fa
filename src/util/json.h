#pragma once
// JSON output rules shared by everything the host writes: strings escape
// < > & and U+2028/U+2029, invalid UTF-8 becomes U+FFFD, integers carry no
// fraction, other numbers use the shortest form that reads back the same.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace util {

using Json = nlohmann::ordered_json;

void appendJsonString(std::string& out, std::string_view s);
std::string jsonString(std::string_view s);
void appendJsonNumber(std::string& out, double v);
void appendJsonInt(std::string& out, int64_t v);

// Serialises a DOM with the output rules. indent < 0: compact; otherwise
// that many spaces per level, `"key": value`, one member per line.
std::string dumpJson(const Json& j, int indent = -1);

// Streaming writer for hot paths (listings, search hits): appends straight
// into one string, compact form only.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}
    JsonWriter& beginArray() { sep(); out_ += '['; first_ = true; return *this; }
    JsonWriter& endArray() { out_ += ']'; first_ = false; return *this; }
    JsonWriter& beginObject() { sep(); out_ += '{'; first_ = true; return *this; }
    JsonWriter& endObject() { out_ += '}'; first_ = false; return *this; }
    JsonWriter& key(std::string_view k) { sep(); appendJsonString(out_, k); out_ += ':'; first_ = true; return *this; }
    JsonWriter& value(std::string_view s) { sep(); appendJsonString(out_, s); return *this; }
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(bool b) { sep(); out_ += b ? "true" : "false"; return *this; }
    JsonWriter& value(int64_t v) { sep(); appendJsonInt(out_, v); return *this; }
    JsonWriter& value(int v) { return value(static_cast<int64_t>(v)); }
    JsonWriter& value(double v) { sep(); appendJsonNumber(out_, v); return *this; }
    JsonWriter& null() { sep(); out_ += "null"; return *this; }
    template <class T>
    JsonWriter& member(std::string_view k, const T& v) { key(k); return value(v); }

private:
    void sep() {
        if (!first_) out_ += ',';
        first_ = false;
    }
    std::string& out_;
    bool first_ = true;
};

}  // namespace util
