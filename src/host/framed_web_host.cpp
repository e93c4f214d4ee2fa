#include "host/framed_web_host.h"

#include "host/message_frames.h"
#include "host/page_policy_meta.h"
#include "platform/random.h"
#include "util/json.h"

void FramedWebHost::addPageLoadScript(const std::string& js) {
    scripts_.push_back(js);
    if (scriptsStarted_) port_->addStartupScript(js);
}

// The transport goes first, so the bound names exist before any other script runs. Scripts are
// handed over once, before the first document; those added later join for the next document.
void FramedWebHost::startScripts() {
    if (scriptsStarted_) return;
    scriptsStarted_ = true;
    port_->addStartupScript(messageTransportScript(bindings_.namesJson()));
    for (const auto& s : scripts_) port_->addStartupScript(s);
}

// A signal travels as data on the same stream as replies and texts, so it keeps its place among
// them; any other script is run as script.
void FramedWebHost::evaluate(const std::string& js) {
    if (auto frame = signalFrameOf(js)) port_->post(*frame);
    else port_->runScript(js);
}

void FramedWebHost::emitText(const std::string& name, std::string text) { port_->post(textFrame(name, text)); }

// From the UI thread a part goes out at once, while later ones are still being written; from any
// other thread it is queued, as the web view is only reached from the UI thread.
void FramedWebHost::sendTextPart(const std::string& name, uint64_t id, std::string part) {
    if (port_->onUiThread()) {
        port_->post(partFrame(name, id, part));
        return;
    }
    port_->queue([this, frame = partFrame(name, id, part)] { port_->post(frame); });
}

void FramedWebHost::emitTextEnd(const std::string& name, uint64_t id, size_t count, std::string last) {
    port_->post(endFrame(name, id, count, last));
}

void FramedWebHost::navigate(const std::string& url) {
    startScripts();
    port_->load(url);
}

void FramedWebHost::setHtml(const std::string& html) {
    startScripts();
    port_->loadHtml(html);
}

// Pictures come from the private address only (or are data: URLs).
std::string FramedWebHost::preparePage(std::string html) {
    const std::string base = kPictureBase;
    const std::string origin = base.substr(0, base.find('/', base.find("//") + 2));
    return withPagePolicyMeta(std::move(html), platform::randomHex(16), origin + " data:");
}

void FramedWebHost::receive(const std::string& message, std::vector<std::string> filePaths) {
    if (message.empty()) return;
    if (message[0] == 'c') {
        calls_.push_back(message.substr(1));
        port_->queue([this] { runCalls(); });
        return;
    }
    if (message[0] != 'd' || filePaths.empty() || !dropHandler_) return;
    util::Json at = util::parseJson(std::string_view(message).substr(1));
    FileDrop drop;
    drop.nativePaths = std::move(filePaths);
    if (at.is_object()) {
        if (auto x = at.find("x"); x != at.end() && x->is_number()) drop.x = x->get<double>();
        if (auto y = at.find("y"); y != at.end() && y->is_number()) drop.y = y->get<double>();
        drop.move = util::trueMember(at, "move");
    }
    port_->queue([this, d = std::move(drop)]() mutable { dropHandler_(std::move(d)); });
}

// Calls run one at a time in the page's order: a call that comes while a binding runs a modal
// loop (which keeps the UI queue going) waits for it. A frame without a recoverable id cannot be
// answered and is dropped.
void FramedWebHost::runCalls() {
    if (running_) return;
    running_ = true;
    while (!calls_.empty()) {
        CallFrame call = parseCallFrame(calls_.front());
        calls_.pop_front();
        if (call.id.empty()) continue;
        std::string reply = "r" + replyFrame(call.id, bindings_.answer(call));
        // Behind the signals that the call emitted, which are already queued.
        port_->queue([this, r = std::move(reply)] { port_->post(r); });
    }
    running_ = false;
}
