#pragma once
// The bound page methods of a web host, by binding name, and the one way a call is answered in
// every host: its frame parsed, its binding looked up and run, the result or the reason it failed
// given back for the transport to deliver.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/call_frame.h"

// Thrown by a binding to reject the page's promise with the message as the error text.
struct BindError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes the arguments as the JSON text of an array and returns the JSON text of the result.
// Runs on the UI thread. Throws BindError to reject the call.
using Binding = std::function<std::string(const std::string& argsJson)>;

struct CallAnswer {
    bool ok = false;
    std::string text;  // the result's JSON text, or the message that rejects the page's promise
};

class Bindings {
public:
    void add(const std::string& name, Binding fn) { bindings_[name] = std::move(fn); }

    // The JSON array of bound names that a transport script turns into window functions.
    std::string namesJson() const;

    // Runs a parsed call: "malformed call" or "unknown method" when it cannot be made, the
    // binding's exception text (else "call failed") when the binding throws.
    CallAnswer answer(const CallFrame& call) const;

private:
    std::map<std::string, Binding> bindings_;
};

// The browser socket's reply: {"id":N,"result":...} or {"id":N,"error":"..."}.
std::string replyFrame(const std::string& id, const CallAnswer& answer);
