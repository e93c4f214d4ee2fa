#include "host/framed_web_host.h"

#include "host/message_frames.h"
#include "host/page_policy_meta.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "util/json_read.h"
#include "util/url_query.h"

void FramedWebHost::addPageLoadScript(const std::string& js) {
    WebHost::addPageLoadScript(js);
    if (scriptsStarted_) port_->addStartupScript(js);
}

// The core's scripts (its transport first) are handed over once, before the first document;
// those added later join for the next document.
void FramedWebHost::startScripts() {
    if (scriptsStarted_) return;
    scriptsStarted_ = true;
    for (const auto& s : core().pageScripts()) port_->addStartupScript(s);
}

void FramedWebHost::post(std::string head, std::shared_ptr<const std::string> body) {
    if (body) head += *body;
    port_->post(head);
}

// A signal travels as data on the same stream as replies and texts, so it keeps its place among
// them; any other script is run as script.
void FramedWebHost::runScript(const std::string& js) {
    if (auto frame = signalFrameOf(js)) port_->post(*frame);
    else port_->runScript(js);
}

// From the UI thread a part goes out at once, while later ones are still being written; from any
// other thread it is queued, as the web view is only reached from the UI thread.
void FramedWebHost::postPart(uint64_t text, std::string head, std::shared_ptr<const std::string> body) {
    if (port_->onUiThread()) post(std::move(head), std::move(body));
    else WebPort::postPart(text, std::move(head), std::move(body));
}

std::string FramedWebHost::transportAdapter() const { return messageTransportAdapter(); }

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
        // Queued first: a binding may run a modal loop, which must not run inside the handler.
        dispatch([this, call = message.substr(1)]() mutable { core().receive(std::move(call)); });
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
    dispatch([this, d = std::move(drop)]() mutable { dropHandler_(std::move(d)); });
}

std::optional<platform::NativePath> FramedWebHost::picturePath(std::string_view url) {
    const std::string_view base = kPictureBase;
    if (url.substr(0, base.size()) != base) return std::nullopt;
    const std::string target(url.substr(0, url.find('#')));
    std::string path;
    if (!util::strictQueryParam(target, "path", path)) return std::nullopt;
    auto native = platform::toNativePath(path);
    if (!native || !platform::isAbsoluteNative(native->text())) return std::nullopt;  // only absolute paths name a picture
    return native;
}
