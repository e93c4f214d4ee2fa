#pragma once
// Page-to-host calls over one script message handler with reply. A page-load script defines
// window[name] for every bound name; each posts its call frame (host/call_frame.h) and returns
// the reply's promise.
#include <deque>
#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "host/bindings.h"
#include "host/gtk/ui_queue.h"
#include "host/web_host.h"

class BindingChannel {
public:
    // `runEmptyScript` evaluates an empty script in the page (see run()).
    BindingChannel(UiQueue& queue, std::function<void()> runEmptyScript)
        : queue_(queue), runEmptyScript_(std::move(runEmptyScript)) {}
    BindingChannel(const BindingChannel&) = delete;
    BindingChannel& operator=(const BindingChannel&) = delete;

    // Registers the message handler on the manager. False when WebKit refuses it.
    bool attach(WebKitUserContentManager* manager);
    void bind(const std::string& name, WebHost::Binding fn) { bindings_.add(name, std::move(fn)); }
    // The page-load script that defines the binding functions; it goes before every other one.
    std::string transportScript() const;

private:
    struct Call {
        std::string message;              // JSON text: the call frame
        WebKitScriptMessageReply* reply;  // owned reference
        JSCValue* origin;                 // owned reference; its context builds the result value
    };

    static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer self);
    void drain();
    void run(Call call);

    UiQueue& queue_;
    std::function<void()> runEmptyScript_;
    Bindings bindings_;
    // Calls that arrived while a binding ran a nested main loop wait here, so bindings never
    // overlap and keep the page's order.
    std::deque<Call> pending_;
    bool busy_ = false;
};
