#pragma once
// The method table (page method name -> handler) and the signal names, both in their fixed order.
#include <span>
#include <string_view>

#include "host/bind.h"
#include "util/signals.h"

// What a method does beyond answering, said in its row: the tests that call every method with
// made-up arguments keep the ones that reach outside the program to arguments that never decode.
namespace effect {
constexpr unsigned startsProgram = 1u << 0;        // hands something to another program or starts one
constexpr unsigned usesNetwork = 1u << 1;          // talks to a server
constexpr unsigned startsFileJob = 1u << 2;        // a copy, move, delete or count that runs as a job
constexpr unsigned changesSystem = 1u << 3;        // beyond the user's files: the folder handler, every Recycle Bin
constexpr unsigned answersInBackground = 1u << 4;  // its work and its signals come from a background task
}  // namespace effect

struct Method {
    std::string_view name;  // page method; the binding is "b_" + name
    Handler handler;        // nullptr while the operation is not built: left unregistered
    std::string_view args;  // its arguments' kinds, one letter each (see argKinds in bind.h)
    unsigned effects = 0;   // effect:: flags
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
