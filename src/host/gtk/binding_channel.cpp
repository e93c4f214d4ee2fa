#include "host/gtk/binding_channel.h"

#include "host/binding_names.h"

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
    const std::string names = bindingNamesJson(bindings_);
    // The reply carries the result as JSON text so that every JSON value, null included, arrives
    // exactly as the host wrote it.
    return R"JS((function () {
  var handlers = window.webkit && window.webkit.messageHandlers;
  var port = handlers && handlers.)JS" + std::string(kHandlerName) + R"JS(;
  if (!port) return;
  )JS" + names + R"JS(.forEach(function (name) {
    window[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      return port.postMessage(JSON.stringify([name, args])).then(function (text) {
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
    bool ok = false;
    std::string out;  // the result's JSON text, or the rejection message
    util::Json msg = call.message.size() > kMaxCallBytes ? util::Json(util::Json::value_t::discarded)
                                                          : util::parseJson(call.message);
    if (msg.is_discarded() || !msg.is_array() || msg.size() != 2 || !msg[0].is_string() || !msg[1].is_array()) {
        out = "malformed call";
    } else {
        auto it = bindings_.find(msg[0].get<std::string>());
        if (it == bindings_.end()) {
            out = "unknown method";
        } else {
            try {
                out = it->second(msg[1].dump());
                ok = true;
            } catch (const std::exception& e) {
                out = e.what();
            } catch (...) {
                out = "call failed";
            }
        }
    }
    // The reply is queued behind whatever the call emitted, so the page sees its signals first.
    // WebKit settles the reply's promise without draining the page's microtask queue, so the
    // page's handlers of the result would only run after the next evaluated script, which may be
    // a signal of a later call. An empty script right behind the reply drains them in order.
    queue_.push([this, reply = call.reply, origin = call.origin, ok, out = std::move(out)] {
        if (ok) {
            JSCValue* result = jsc_value_new_string(jsc_value_get_context(origin), out.c_str());
            webkit_script_message_reply_return_value(reply, result);
            g_object_unref(result);
        } else {
            webkit_script_message_reply_return_error_message(reply, out.c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(origin);
        runEmptyScript_();
    });
}
