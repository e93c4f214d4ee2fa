#pragma once
// Calls a page method the way the page does: through the method table, with JSON arguments.
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/methods.h"

inline std::string callMethod(App& app, std::string_view name, const util::Json& args) {
    for (const auto& m : kMethods)
        if (m.name == name) {
            if (!m.handler) throw std::runtime_error("not bound");
            return m.handler(app, args);
        }
    throw std::runtime_error("no such method");
}
