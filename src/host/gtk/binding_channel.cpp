#include "host/gtk/binding_channel.h"

#include <memory>

namespace {

constexpr const char* kHandlerName = "oskeliHost";

// The message's reply and the value it came as (whose context builds the result), held until
// the answer has been given.
struct HeldReply {
    WebKitScriptMessageReply* reply;
    JSCValue* origin;
    HeldReply(WebKitScriptMessageReply* r, JSCValue* v) : reply(webkit_script_message_reply_ref(r)), origin(JSC_VALUE(g_object_ref(v))) {}
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;
    ~HeldReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(origin);
    }
};

}  // namespace

bool BindingChannel::attach(WebKitUserContentManager* manager) {
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr))
        return false;
    g_signal_connect(manager, "script-message-with-reply-received::oskeliHost", G_CALLBACK(&BindingChannel::onMessage),
                     this);
    return true;
}

std::string BindingChannel::transportAdapter() {
    // The reply carries the result as JSON text, so that every JSON value, null included, arrives
    // exactly as the host wrote it. The receiving function cannot be replaced by the page's own
    // scripts.
    return R"JS(function (receive) {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers.)JS" + std::string(kHandlerName) + R"JS(;
  if (!port) return null;
  Object.defineProperty(window, "__hostReceive", { value: function (head, body) { receive(head, body); } });
  return function (text) { return port.postMessage(text); };
})JS";
}

gboolean BindingChannel::onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer self) {
    auto* channel = static_cast<BindingChannel*>(self);
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    std::string message = text ? text : "";
    g_free(text);
    CallOrigin origin;
    // WebKit settles the reply's promise without draining the page's microtask queue, so the
    // page's handlers of the result would only run after the next evaluated script, which may be
    // a signal of a later call. An empty script right behind the reply drains them in order.
    origin.answer = [held = std::make_shared<HeldReply>(reply, value), empty = channel->runEmptyScript_](
                        const CallAnswer& answer) {
        if (answer.ok) {
            JSCValue* result = jsc_value_new_string(jsc_value_get_context(held->origin), answer.text.c_str());
            webkit_script_message_reply_return_value(held->reply, result);
            g_object_unref(result);
        } else {
            webkit_script_message_reply_return_error_message(held->reply, answer.text.c_str());
        }
        empty();
    };
    channel->receive_(std::move(message), std::move(origin));
    return TRUE;
}
