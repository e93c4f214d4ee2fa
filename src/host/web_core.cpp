#include "host/web_core.h"

#include "host/call_frame.h"
#include "host/embedded.h"
#include "host/web_host.h"
#include "util/gcc_restrict.h"

namespace {

void fill(std::string& script, std::string_view marker, const std::string& with) {
    auto at = script.find(marker);
    if (at == std::string::npos) return;
    // The marker stands before a placeholder value ("[]", "0", "null") that the text replaces.
    auto end = script.find_first_of(";\n", at);
    script.replace(at, end - at, with);
}

}  // namespace

std::string transportScript(const std::string& namesJson, const std::string& adapter) {
    std::string script(embedded::embeddedTransportScript());
    fill(script, "/*NAMES*/", namesJson);
    fill(script, "/*LIMIT*/", std::to_string(kMaxCallBytes));
    fill(script, "/*ADAPTER*/", "(" + adapter + ")");
    return script;
}

void WebCore::bind(const std::string& name, Binding fn) {
    bindings_.add(name, std::move(fn));
    util::MutexLock lk(mu_);
    names_ = bindings_.namesJson();
}

void WebCore::addPageLoadScript(const std::string& js) {
    util::MutexLock lk(mu_);
    scripts_.push_back(js);
}

std::vector<std::string> WebCore::pageScripts() const {
    std::string adapter = port_.transportAdapter();
    util::MutexLock lk(mu_);
    std::vector<std::string> all{transportScript(names_, adapter)};
    all.insert(all.end(), scripts_.begin(), scripts_.end());
    return all;
}

void WebCore::receive(std::string text, CallOrigin origin) {
    waiting_.push_back({std::move(text), std::move(origin)});
    if (busy_) return;
    busy_ = true;
    while (!waiting_.empty()) {
        Call call = std::move(waiting_.front());
        waiting_.pop_front();
        answer(std::move(call));
    }
    busy_ = false;
}

// Every call is answered exactly once: its result, or an error that rejects the page's promise.
// A message without a readable id cannot be answered: the page gives up the calls that wait.
// Both are queued behind what the call emitted, and behind the answers to earlier calls.
void WebCore::answer(Call call) {
    CallFrame frame = parseCallFrame(call.text);
    if (call.origin.answer) {
        port_.dispatch([a = std::move(call.origin.answer), answer = bindings_.answer(frame)] { a(answer); });
        return;
    }
    if (frame.id.empty()) {
        port_.dispatch([this, origin = std::move(call.origin), reason = frame.error] {
            if (origin.refuse) origin.refuse(reason);
            else port_.post("c" + reason, nullptr);
        });
        return;
    }
    OSKELI_GCC_RESTRICT_OFF  // `"r" + std::string`: see gcc_restrict.h
    std::string reply = "r" + replyFrame(frame.id, bindings_.answer(frame));
    OSKELI_GCC_RESTRICT_ON
    port_.dispatch([this, origin = std::move(call.origin), r = std::move(reply)]() mutable {
        if (origin.reply) origin.reply(std::move(r));
        else port_.post(std::move(r), nullptr);
    });
}

void WebCore::emitText(const std::string& name, std::string text) {
    port_.post("t" + name + "\n", std::make_shared<const std::string>(std::move(text)));
}

// `"p" + std::to_string(...)` below: see gcc_restrict.h.
OSKELI_GCC_RESTRICT_OFF
void WebCore::sendTextPart(const std::string& name, uint64_t id, std::string part) {
    port_.postPart(id, "p" + std::to_string(id) + "\n" + name + "\n",
                   std::make_shared<const std::string>(std::move(part)));
}

void WebCore::emitTextEnd(const std::string& name, uint64_t id, size_t count, std::string last) {
    port_.post("e" + std::to_string(id) + "\n" + std::to_string(count) + "\n" + name + "\n",
               std::make_shared<const std::string>(std::move(last)));
}
OSKELI_GCC_RESTRICT_ON
