#include "host/bindings.h"

#include <exception>

std::string Bindings::namesJson() const {
    std::string names = "[";
    for (const auto& entry : bindings_) {
        if (names.size() > 1) names += ',';
        util::appendJsonString(names, entry.first);
    }
    return names + "]";
}

CallAnswer Bindings::answer(const CallFrame& call) const {
    if (!call.error.empty()) return {false, call.error};
    auto it = bindings_.find(call.name);
    if (it == bindings_.end()) return {false, "unknown method"};
    try {
        return {true, it->second(util::dumpJson(call.args))};
    } catch (const std::exception& e) {
        return {false, e.what()};
    } catch (...) {
        return {false, "call failed"};
    }
}

std::string replyFrame(const std::string& id, const CallAnswer& answer) {
    if (answer.ok) return "{\"id\":" + id + ",\"result\":" + answer.text + "}";
    return "{\"id\":" + id + ",\"error\":" + util::jsonString(answer.text) + "}";
}
