#pragma once
// Signals from host to page. A signal is one script, "window.__emit && window.__emit(name, args...)",
// whose arguments are encoded with the host's JSON output rules. The host supplies the sink that
// queues the script for the UI thread; services only see this small record.
#include <atomic>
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
    // Optional, both or neither: a signal's one text argument sent in parts as it is written, so
    // that a text of many megabytes leaves while it is written and is never held whole. `sendPart`
    // sends one part of the signal `name`'s text numbered `id` at once, ahead of the queue: the
    // page holds it (and may draw from the first part). `endParts` queues the last part like a signal, in call order; the page then joins the
    // `count` parts and hands the whole text to the signal's handlers. Any thread.
    std::function<void(std::string_view name, uint64_t id, std::string part)> sendPart = nullptr;
    std::function<void(std::string_view name, uint64_t id, size_t count, std::string last)> endParts = nullptr;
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

// A signal with one text argument written in parts (see Emitter::sendPart): `add` sends each part
// but the last, `end` the last one. Without part senders the parts are joined and sent with
// emitText.
class TextInParts {
public:
    TextInParts(const Emitter& e, Signal signal) : e_(e), signal_(signal) {}
    bool inParts() const { return e_.sendPart && e_.endParts; }
    void add(std::string part) {
        ++count_;
        if (inParts()) e_.sendPart(signalName(signal_), id_, std::move(part));
        else joined_ += part;
    }
    void end(std::string last);

private:
    static inline std::atomic<uint64_t> nextId_{1};
    const Emitter& e_;
    Signal signal_;
    uint64_t id_ = nextId_.fetch_add(1);
    size_t count_ = 0;
    std::string joined_;
};

// Sends `signal` with the one text argument `text`, like emit(e, signal, text).
inline void emitText(const Emitter& e, Signal signal, std::string text) {
    if (e.sendText) e.sendText(signalName(signal), std::move(text));
    else if (e.send) e.send(signalScript(signal, text));
}

inline void TextInParts::end(std::string last) {
    if (inParts()) return e_.endParts(signalName(signal_), id_, count_ + 1, std::move(last));
    if (count_ == 0) return emitText(e_, signal_, std::move(last));
    joined_ += last;
    emitText(e_, signal_, std::move(joined_));
}

}  // namespace util
