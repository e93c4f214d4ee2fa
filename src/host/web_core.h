#pragma once
// The host side of the page transport, the same for every web view backend: the bound methods,
// the scripts every document runs at its creation (the transport of host/transport.js first),
// the page's calls answered through the port, and signals and large texts handed to the page.
// A call's reply is queued through the port's FIFO behind the signals that the call emitted, so
// the page always sees them first.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/bindings.h"
#include "host/web_port.h"
#include "util/mutex.h"

// Where the answer to a call goes. Empty members: a reply message to the port's one page (post()).
struct CallOrigin {
    // UI thread: a web view whose messages carry their own reply gives every answer there, that
    // of a message without a call id too; the transport's post() then returns the reply's promise.
    std::function<void(const CallAnswer& answer)> answer;
    // UI thread: hands the reply message (transport tag "r") to the page that made the call.
    std::function<void(std::string message)> reply;
    // UI thread: a message that cannot be answered (no call id could be read from it): the page's
    // calls that wait are given up (transport tag "c").
    std::function<void(const std::string& reason)> refuse;
};

class WebCore {
public:
    explicit WebCore(WebPort& port) : port_(port) {}
    WebCore(const WebCore&) = delete;
    WebCore& operator=(const WebCore&) = delete;

    void bind(const std::string& name, Binding fn);
    // Runs at the creation of every document, before its own scripts, in the order added.
    void addPageLoadScript(const std::string& js);
    // Any thread: the scripts a document runs at its creation, in order: the transport first.
    std::vector<std::string> pageScripts() const;

    // UI thread: one message the page's transport posted. Calls run one at a time in the order
    // they came, also when a binding runs a nested main loop in which the next one arrives.
    void receive(std::string text, CallOrigin origin = {});

    // UI thread: signals (window.__emit) as script, or with their one text argument as it is.
    void evaluate(const std::string& js) { port_.runScript(js); }
    void emitText(const std::string& name, std::string text);
    // Any thread: part `id` of signal `name`'s text, ahead of the queue (util::Emitter::sendPart).
    void sendTextPart(const std::string& name, uint64_t id, std::string part);
    // UI thread: the last part of text `id`, made of `count` parts; the page joins them and
    // calls window.__emit(name, text).
    void emitTextEnd(const std::string& name, uint64_t id, size_t count, std::string last);

private:
    struct Call {
        std::string text;
        CallOrigin origin;
    };
    void answer(Call call);

    WebPort& port_;
    Bindings bindings_;  // UI thread
    mutable util::Mutex mu_;
    std::string names_ GUARDED_BY(mu_) = "[]";  // the bound names as JSON, for the transport script
    std::vector<std::string> scripts_ GUARDED_BY(mu_);
    std::deque<Call> waiting_;
    bool busy_ = false;
};

// The page-side transport script with the bound names and the adapter filled in.
std::string transportScript(const std::string& namesJson, const std::string& adapter);
