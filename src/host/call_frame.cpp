#include "host/call_frame.h"

#include "host/web_host.h"
#include "util/json_read.h"

namespace {

// The page writes every call as JSON.stringify({id, name, args}): `{"id":` and the decimal id
// come first.
std::string leadingId(std::string_view text) {
    constexpr std::string_view head = "{\"id\":";
    if (text.substr(0, head.size()) != head) return "";
    size_t end = head.size();
    while (end < text.size() && end - head.size() < 15 && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == head.size() || end >= text.size() || (text[end] != ',' && text[end] != '}')) return "";
    return std::string(text.substr(head.size(), end - head.size()));
}

}  // namespace

CallFrame parseCallFrame(std::string_view text) {
    CallFrame f;
    util::Json m = text.size() > kMaxCallBytes ? util::Json(util::Json::value_t::discarded) : util::parseJson(text);
    if (m.is_discarded() || !m.is_object()) {
        f.id = leadingId(text);
        f.error = "malformed call";
        return f;
    }
    auto id = m.find("id");
    if (id == m.end() || !(id->is_number() || id->is_string())) {
        f.error = "malformed call";
        return f;
    }
    f.id = util::dumpJson(*id);
    auto name = m.find("name");
    auto args = m.find("args");
    if (name == m.end() || !name->is_string() || (args != m.end() && !args->is_array())) {
        f.error = "malformed call";
        return f;
    }
    f.name = name->get<std::string>();
    f.args = args == m.end() ? util::Json::array() : std::move(*args);
    return f;
}
