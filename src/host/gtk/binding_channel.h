#pragma once
// The desktop window's end of the page transport (host/transport.js): the page posts each call's
// text through one script message handler with reply, and each call is answered through its
// message's own reply. The host's other messages reach the page as the arguments of a function
// call (GtkHost::post).
#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "host/web_core.h"

class BindingChannel {
public:
    // `receive` hands each message to the core (WebCore::receive) on the UI thread;
    // `runEmptyScript` evaluates an empty script in the page (see answer()).
    using Receive = std::function<void(std::string text, CallOrigin origin)>;
    BindingChannel(Receive receive, std::function<void()> runEmptyScript)
        : receive_(std::move(receive)), runEmptyScript_(std::move(runEmptyScript)) {}
    BindingChannel(const BindingChannel&) = delete;
    BindingChannel& operator=(const BindingChannel&) = delete;

    // Registers the message handler on the manager. False when WebKit refuses it.
    bool attach(WebKitUserContentManager* manager);
    // The transport adapter of this web view: posts through the handler, whose reply settles the
    // call, and receives through window.__hostReceive(head, body), which the host calls.
    static std::string transportAdapter();

private:
    static gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                              gpointer self);

    Receive receive_;
    std::function<void()> runEmptyScript_;
};
