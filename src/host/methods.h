#pragma once
// The method table (page method name -> handler) and the signal names, both in their fixed order.
#include <span>
#include <string_view>

#include "host/bind.h"
#include "util/signals.h"

struct Method {
    std::string_view name;  // page method; the binding is "b_" + name
    Handler handler;        // nullptr while the operation is not built: left unregistered
    std::string_view args;  // its arguments' kinds, one letter each (see argKinds in bind.h)
};

extern const std::span<const Method> kMethods;
// The signal names, in util::Signal's order: the page connects its handlers under these.
inline constexpr const auto& kSignals = util::kSignalNames;
constexpr size_t kSignalCount = kSignals.size();

// Start-up check: the method names and the signal names are each distinct.
bool methodTableValid();

// The bridge script with its method and signal lists filled in from the two tables above.
std::string bridgeScript();

// Registers every built method with the web host, in table order.
void bindAll(App& app);
