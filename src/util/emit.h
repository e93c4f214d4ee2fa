#pragma once
// Signals from host to page. A signal is one script, "window.__emit && window.__emit(name, args...)",
// whose arguments are encoded with the host's JSON output rules. The host supplies the sink that
// queues the script for the UI thread; services only see this small record.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/json.h"
#include "util/signals.h"

namespace util {

struct Emitter {
    // Queues one signal script for evaluation in the page, in call order. May be called from any
    // thread. Empty until a page exists: signals sent before that are dropped.
    std::function<void(std::string script)> send;
    // Optional, same queue: a signal whose one argument is a text, handed over as it is for the host
    // to pass to the page's handler without writing it into a script (a listing's JSON text of many
    // megabytes is neither escaped again nor parsed as script source). Without it, emitText goes
    // through `send`.
    std::function<void(std::string_view name, std::string text)> sendText = nullptr;
};

inline void appendSignalArg(std::string& out, std::string_view s) { appendJsonString(out, s); }
inline void appendSignalArg(std::string& out, const std::string& s) { appendJsonString(out, s); }
inline void appendSignalArg(std::string& out, const char* s) { appendJsonString(out, s); }
inline void appendSignalArg(std::string& out, bool b) { out += b ? "true" : "false"; }
inline void appendSignalArg(std::string& out, double v) { appendJsonNumber(out, v); }
inline void appendSignalArg(std::string& out, const std::vector<std::string>& list) {
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        appendJsonString(out, list[i]);
    }
    out += ']';
}
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void appendSignalArg(std::string& out, T v) {
    appendJsonInt(out, static_cast<int64_t>(v));
}

// The script of the signal named `name`: for hosts that pass on a name they were handed.
template <class... A>
std::string namedSignalScript(std::string_view name, const A&... args) {
    std::string s = "window.__emit && window.__emit(";
    appendJsonString(s, name);
    ((s += ',', appendSignalArg(s, args)), ...);
    s += ')';
    return s;
}

template <class... A>
std::string signalScript(Signal signal, const A&... args) {
    return namedSignalScript(signalName(signal), args...);
}

template <class... A>
void emit(const Emitter& e, Signal signal, const A&... args) {
    if (e.send) e.send(signalScript(signal, args...));
}

// Sends `signal` with the one text argument `text`, like emit(e, signal, text).
inline void emitText(const Emitter& e, Signal signal, std::string text) {
    if (e.sendText) e.sendText(signalName(signal), std::move(text));
    else if (e.send) e.send(signalScript(signal, text));
}

}  // namespace util
