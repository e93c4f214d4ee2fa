#pragma once
// The JSON array of bound names that a transport script turns into window functions.

#include <map>
#include <string>

#include "host/web_host.h"
#include "util/json.h"

inline std::string bindingNamesJson(const std::map<std::string, WebHost::Binding>& bindings) {
    std::string names = "[";
    for (const auto& entry : bindings) {
        if (names.size() > 1) names += ',';
        util::appendJsonString(names, entry.first);
    }
    return names + "]";
}
