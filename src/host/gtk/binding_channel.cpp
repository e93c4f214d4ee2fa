#include "host/gtk/binding_channel.h"

namespace {
constexpr const char* kHandlerName = "oskeliHost";
}

bool BindingChannel::attach(WebKitUserContentManager* manager) {
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr))
        return false;
    g_signal_connect(manager, "script-message-with-reply-received::oskeliHost", G_CALLBACK(&BindingChannel::onMessage),
                     this);
    return true;
}

std::string BindingChannel::transportScript() const {
    const std::string names = bindings_.namesJson();
    // Calls are written as the browser host's are ({id, name, args}), so one parser reads both;
    // the answer comes back through the message's own reply, not by its id. The reply carries the
    // result as JSON text so that every JSON value, null included, arrives exactly as the host
    // wrote it.
    return R"JS((function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers.)JS" + std::string(kHandlerName) + R"JS(;
  if (!port) return;
  var next = 1;
  )JS" + names + R"JS(.forEach(function (name) {
    window[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      return port.postMessage(JSON.stringify({ id: next++, name: name, args: args })).then(function (text) {
        return JSON.parse(text);
      });
    };
  });
})();)JS";
}

gboolean BindingChannel::onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer self) {
    auto* channel = static_cast<BindingChannel*>(self);
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    Call call{text ? text : "", webkit_script_message_reply_ref(reply), JSC_VALUE(g_object_ref(value))};
    g_free(text);
    channel->pending_.push_back(std::move(call));
    channel->drain();
    return TRUE;
}

void BindingChannel::drain() {
    if (busy_) return;
    busy_ = true;
    while (!pending_.empty()) {
        Call call = std::move(pending_.front());
        pending_.pop_front();
        run(std::move(call));
    }
    busy_ = false;
}

void BindingChannel::run(Call call) {
    CallAnswer answer = bindings_.answer(parseCallFrame(call.message));
    // The reply is queued behind whatever the call emitted, so the page sees its signals first.
    // WebKit settles the reply's promise without draining the page's microtask queue, so the
    // page's handlers of the result would only run after the next evaluated script, which may be
    // a signal of a later call. An empty script right behind the reply drains them in order.
    queue_.push([this, reply = call.reply, origin = call.origin, answer = std::move(answer)] {
        if (answer.ok) {
            JSCValue* result = jsc_value_new_string(jsc_value_get_context(origin), answer.text.c_str());
            webkit_script_message_reply_return_value(reply, result);
            g_object_unref(result);
        } else {
            webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(origin);
        runEmptyScript_();
    });
}
