// Browser mode over the WebView2 window's message frames (`--serve-framed`): the page gets a
// window.chrome.webview of its own, carried over the loopback WebSocket, and the host is the
// WebView2 window's port of the web core (FramedWebHost) with the socket as its web view. So the
// real page runs the WebView2 window's transport adapter in any browser.
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "host/browser/loopback_server.h"
#include "host/framed_web_host.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/random.h"

namespace {

class SocketPort final : public WebViewPort {
public:
    void post(const std::string& frame) override {
        std::lock_guard lk(peersMu_);
        for (auto& p : peers_) p->send(frame);
    }
    // What ExecuteScript does in the window: the page's stand-in runs it.
    void runScript(const std::string& js) override { post("s" + js); }
    void addStartupScript(const std::string& js) override {
        std::lock_guard lk(docMu_);
        scripts_.push_back(js);
    }
    void load(const std::string& url) override {
        // Only the page's own temporary file is ever loaded.
        loadHtml(platform::readWholeFile(platform::pathOfFileUrl(url), int64_t{64} << 20).valueOr(""));
    }
    void loadHtml(const std::string& html) override {
        std::lock_guard lk(docMu_);
        html_ = html;
    }
    void queue(std::function<void()> action) override {
        {
            std::lock_guard lk(qMu_);
            queue_.push_back(std::move(action));
        }
        qCv_.notify_one();
    }
    bool onUiThread() const override { return std::this_thread::get_id() == ui_; }

    void runLoop() {
        ui_ = std::this_thread::get_id();
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lk(qMu_);
                qCv_.wait(lk, [this] { return !queue_.empty() || done_; });
                if (done_) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }
    void stop() {
        std::lock_guard lk(qMu_);
        done_ = true;
        qCv_.notify_one();
    }

    void opened(std::shared_ptr<WsPeer> p) {
        std::lock_guard lk(peersMu_);
        peers_.insert(std::move(p));
    }
    void closed(const std::shared_ptr<WsPeer>& p) {
        std::lock_guard lk(peersMu_);
        peers_.erase(p);
    }

    // The document: the stand-in for window.chrome.webview first, then the start-up scripts, each
    // carrying the answer's nonce.
    PageResponse document(const std::string& token, int port) {
        std::lock_guard lk(docMu_);
        const std::string nonce = platform::randomHex(16);
        std::string head = scriptTag(standIn(token), nonce);
        for (const auto& s : scripts_) head += scriptTag(s, nonce);
        std::string doc = html_;
        const std::string tag = "<script nonce=\"" + nonce + "\">";
        for (size_t p = 0; (p = doc.find("<script>", p)) != std::string::npos; p += tag.size()) doc.replace(p, 8, tag);
        auto at = doc.find("<head>");
        if (at != std::string::npos) doc.insert(at + 6, head);
        else doc = head + doc;
        const std::string p = std::to_string(port);
        return {std::move(doc),
                "default-src 'none'; script-src 'nonce-" + nonce + "' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; "
                "img-src 'self' data: blob:; media-src http://127.0.0.1:*; font-src 'self' data:; "
                "connect-src 'self' ws://127.0.0.1:" + p + " ws://localhost:" + p + "; "
                "base-uri 'none'; form-action 'none'; frame-ancestors 'none'; object-src 'none'"};
    }

private:
    static std::string scriptTag(std::string js, const std::string& nonce) {
        for (size_t p = 0; (p = js.find("</", p)) != std::string::npos; p += 3) js.replace(p, 2, "<\\/");
        return "<script nonce=\"" + nonce + "\">" + js + "</script>";
    }

    static std::string standIn(const std::string& token) {
        return R"JS((function () {
  var ws = new WebSocket("ws://" + location.host + "/ws?token=)JS" + token + R"JS(");
  var open = false, waiting = [], listeners = [], decoder = new TextDecoder("utf-8");
  ws.binaryType = "arraybuffer";
  ws.onopen = function () { open = true; waiting.forEach(function (m) { ws.send(m); }); waiting = []; };
  ws.onmessage = function (ev) {
    var data = typeof ev.data === "string" ? ev.data : decoder.decode(ev.data);
    if (data.charAt(0) === "s") {
      try { (0, eval)(data.slice(1)); } catch (e) { console.log(e); }
      return;
    }
    listeners.forEach(function (fn) { fn({ data: data }); });
  };
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: function (m) { if (open) ws.send(m); else waiting.push(m); },
    addEventListener: function (type, fn) { if (type === "message") listeners.push(fn); }
  };
})();)JS";
    }

    std::thread::id ui_ = std::this_thread::get_id();
    std::mutex qMu_;
    std::condition_variable qCv_;
    std::deque<std::function<void()>> queue_;
    bool done_ = false;
    std::mutex peersMu_;
    std::set<std::shared_ptr<WsPeer>> peers_;
    std::mutex docMu_;
    std::vector<std::string> scripts_;
    std::string html_;
};

class FramedBrowserHost final : public FramedWebHost {
public:
    explicit FramedBrowserHost(int port) : FramedWebHost(&port_), wanted_(port) {}

    bool create(const WindowOptions&) override {
        token_ = platform::randomHex(16);
        LoopbackHandlers h;
        h.page = [this] { return port_.document(token_, listening_); };
        h.localFile = [](const std::string& path) -> std::optional<platform::NativePath> {
            auto native = platform::toNativePath(path);
            if (!native || !platform::isAbsoluteNative(native->text())) return std::nullopt;
            return native;
        };
        h.opened = [this](std::shared_ptr<WsPeer> p) { port_.opened(std::move(p)); };
        h.closed = [this](std::shared_ptr<WsPeer> p) { port_.closed(p); };
        h.message = [this](std::shared_ptr<WsPeer>, std::string msg) {
            port_.queue([this, m = std::move(msg)] { receive(m); });
        };
        server_ = std::make_unique<LoopbackServer>(token_, std::move(h));
        listening_ = server_->start(wanted_);
        if (listening_ < 0) return false;
        std::cout << "http://127.0.0.1:" << listening_ << "/?token=" << token_ << std::endl;
        return true;
    }
    void run() override { port_.runLoop(); }
    void destroy() override {
        port_.queue([this] { port_.stop(); });
    }
    // A clipboard of this host's own, used from the UI thread only.
    void setClipboardFiles(const std::vector<platform::NativePath>& files, bool) override {
        clipFiles_ = files;
        clipText_.clear();
    }
    std::vector<platform::NativePath> clipboardFiles() override { return clipFiles_; }
    void setClipboardText(const std::string& text) override {
        clipText_ = text;
        clipFiles_.clear();
    }
    std::string clipboardText() override { return clipText_; }
    std::string pictureBase() override { return "/file?token=" + token_ + "&path="; }
    // The loopback server sends the page's policy with the document.
    std::string preparePage(std::string html) override { return html; }

private:
    SocketPort port_;
    int wanted_;
    int listening_ = 0;
    std::string token_;
    std::unique_ptr<LoopbackServer> server_;
    std::vector<platform::NativePath> clipFiles_;
    std::string clipText_;
};

}  // namespace

std::unique_ptr<WebHost> makeFramedBrowserHost(int port) { return std::make_unique<FramedBrowserHost>(port); }
