#pragma once
// The method table (page method name -> handler) and the signal names, both in their fixed order.
#include <array>
#include <string_view>

#include "host/bind.h"

struct Method {
    std::string_view name;  // page method; the binding is "b_" + name
    Handler handler;        // nullptr while the operation is not built: left unregistered
};

constexpr size_t kMethodCount = 74;
constexpr size_t kSignalCount = 19;

extern const std::array<Method, kMethodCount> kMethods;
extern const std::array<std::string_view, kSignalCount> kSignals;

// Start-up check: exactly kMethodCount distinct method names and kSignalCount distinct signal names.
bool methodTableValid();

// The bridge script with its method and signal lists filled in from the two tables above.
std::string bridgeScript();

// Registers every built method with the web host, in table order.
void bindAll(App& app);
