// Browser mode: the page is served from memory over loopback HTTP with its page-load scripts
// inlined first in <head>; one WebSocket per page carries calls, results and signal scripts in one
// ordered stream. The UI thread is the main thread's task queue.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "host/bindings.h"
#include "host/browser/loopback_server.h"
#include "host/web_host.h"
#include "platform/clipboard.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/random.h"
#include "util/json.h"

namespace {

// The program ends this long after its last page went away, as a window's program ends with its
// window (a reload reconnects well within it). A host that opened the page itself, or was started
// for a second window, also ends when no first page came within kFirstPageWait; one that only
// printed its address waits for the user to open it.
constexpr auto kFirstPageWait = std::chrono::seconds(60);
constexpr auto kReconnectWait = std::chrono::seconds(5);
constexpr size_t kPartsAhead = size_t{8} << 20;
constexpr auto kPartsWait = std::chrono::seconds(1);

class BrowserHost : public WebHost {
public:
    BrowserHost(int port, bool endWithPage, bool openPage)
        : port_(port), endWithPage_(endWithPage), openPage_(openPage) {}

    ~BrowserHost() override {
        {
            std::lock_guard lk(peersMu_);
            stopWatch_ = true;
        }
        peersCv_.notify_all();
        if (watch_.joinable()) watch_.join();
    }

    bool create(const WindowOptions&) override {
        token_ = platform::randomHex(16);
        LoopbackHandlers h;
        h.page = [this] { return document(); };
        h.localFile = [](const std::string& path) -> std::optional<platform::NativePath> {
            auto native = platform::toNativePath(path);
            if (!native || !platform::isAbsoluteNative(native->text())) return std::nullopt;  // absolute paths only
            return native;
        };
        h.opened = [this](std::shared_ptr<WsPeer> p) {
            std::lock_guard lk(peersMu_);
            peers_.insert(p);
            everConnected_ = true;
            peersCv_.notify_all();
        };
        h.closed = [this](std::shared_ptr<WsPeer> p) {
            std::lock_guard lk(peersMu_);
            peers_.erase(p);
            peersCv_.notify_all();
        };
        h.message = [this](std::shared_ptr<WsPeer> p, std::string msg) {
            dispatch([this, p, m = std::move(msg)] { handleCall(p, m); });
        };
        server_ = std::make_unique<LoopbackServer>(token_, std::move(h));
        int port = server_->start(port_);
        if (port < 0) return false;
        port_ = port;
        const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
        std::cout << url << std::endl;
        if (openPage_) platform::openWebPage(url);
        watch_ = std::thread([this] { watchPages(); });
        return true;
    }

    uintptr_t nativeHandle() override { return 0; }

    void bind(const std::string& name, Binding fn) override { bindings_.add(name, std::move(fn)); }

    void addPageLoadScript(const std::string& js) override {
        std::lock_guard lk(docMu_);
        scripts_.push_back(js);
    }

    // Frames are tagged by their first character: "s" + a signal script, "t" + a signal's name,
    // a line break and its one text argument as it is (the page hands it to window.__emit without
    // parsing it as script), "p" + a text's number, a line break and one part of it, "e" + the
    // number, the count of parts, the signal's name, each followed by a line break, and the last
    // part, or "r" + the JSON of a call's reply.
    void evaluate(const std::string& js) override {
        auto body = std::make_shared<const std::string>(js);
        std::lock_guard lk(peersMu_);
        for (auto& p : peers_) p->send("s", body);
    }

    void emitText(const std::string& name, std::string text) override {
        auto body = std::make_shared<const std::string>(std::move(text));
        std::lock_guard lk(peersMu_);
        for (auto& p : peers_) p->send("t" + name + "\n", body);
    }

    // A text's parts are written while later ones are made, but no more than kPartsAhead bytes
    // wait for the socket: the page reads them no faster, and the host then never holds the whole
    // of a large listing. A page that reads nothing for kPartsWait is no longer waited for.
    void sendTextPart(const std::string& name, uint64_t id, std::string part) override {
        auto body = std::make_shared<const std::string>(std::move(part));
        const std::string head = "p" + std::to_string(id) + "\n" + name + "\n";
        std::vector<std::shared_ptr<WsPeer>> peers;
        {
            std::lock_guard lk(peersMu_);
            peers.assign(peers_.begin(), peers_.end());
        }
        for (auto& p : peers) p->send(head, body);
        body.reset();
        if (id == stalledText_) return;
        for (auto& p : peers)
            if (!p->waitQueuedBelow(kPartsAhead, kPartsWait)) stalledText_ = id;
    }

    void emitTextEnd(const std::string& name, uint64_t id, size_t count, std::string last) override {
        auto body = std::make_shared<const std::string>(std::move(last));
        const std::string head = "e" + std::to_string(id) + "\n" + std::to_string(count) + "\n" + name + "\n";
        std::lock_guard lk(peersMu_);
        for (auto& p : peers_) p->send(head, body);
    }

    void dispatch(std::function<void()> action) override {
        {
            std::lock_guard lk(qMu_);
            queue_.push_back(std::move(action));
        }
        qCv_.notify_one();
    }

    void navigate(const std::string& url) override {
        // Only the page's own temporary file is ever navigated to.
        setHtml(platform::readWholeFile(platform::pathOfFileUrl(url), int64_t{64} << 20).valueOr(""));
    }

    void setHtml(const std::string& html) override {
        std::lock_guard lk(docMu_);
        html_ = html;
    }

    void run() override {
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

    void destroy() override {
        dispatch([this] {
            std::lock_guard lk(qMu_);
            done_ = true;
        });
    }

    void minimize() override {}
    void toggleWorkArea() override {}
    void beginMove() override {}
    void beginResize(const std::string&) override {}
    bool setIcon(const platform::NativePath&) override { return false; }

    // The system's clipboard where the platform reaches one (Windows), else one of this host's own.
    void setClipboardFiles(const std::vector<platform::NativePath>& paths, bool cut) override {
        if (platform::hasSystemClipboard()) {
            platform::putClipboardFiles(paths, cut);
            return;
        }
        std::lock_guard lk(clipMu_);
        clipFiles_ = paths;
        clipText_.clear();
    }
    std::vector<platform::NativePath> clipboardFiles() override {
        if (platform::hasSystemClipboard()) return platform::readClipboardFiles().valueOr({}).files;
        std::lock_guard lk(clipMu_);
        return clipFiles_;
    }
    void setClipboardText(const std::string& text) override {
        if (platform::hasSystemClipboard()) {
            platform::putClipboardText(text);
            return;
        }
        std::lock_guard lk(clipMu_);
        clipText_ = text;
        clipFiles_.clear();
    }
    std::string clipboardText() override {
        if (platform::hasSystemClipboard()) return platform::readClipboardText().valueOr("");
        std::lock_guard lk(clipMu_);
        return clipText_;
    }

    // The system's "Open with" chooser where there is one, else the default application. The
    // chooser waits for the user's choice, so it is shown from a thread of its own and the page's
    // calls go on meanwhile.
    void chooseApplication(const platform::NativePath& file) override {
        if (!platform::hasOpenWithChooser()) {
            platform::openDefault(file);
            return;
        }
        std::thread([file] {
            if (platform::openWithChooser(file).error() == std::errc::not_supported) platform::openDefault(file);
        }).detach();
    }

    std::string pictureBase() override { return "/file?token=" + token_ + "&path="; }

    // A second window is a second browser-mode host that prints its own URL and ends with its page.
    std::vector<std::string> secondWindowOptions() override { return {"--serve", "--end-with-page"}; }

private:
    // The transport: defines window["b_" + name] for every bound name; each returns a promise
    // settled by the host's reply over the page's socket. Signal scripts arrive on the same socket.
    std::string transportScript() const {
        const std::string names = bindings_.namesJson();
        return R"JS((function () {
  var names = )JS" + names + R"JS(;
  var limit = )JS" + std::to_string(kMaxCallBytes) + R"JS(;
  var url = "ws://" + location.host + "/ws?token=)JS" + token_ + R"JS(";
  var ws = null, open = false, queue = [], pending = {}, next = 1;
  var decoder = new TextDecoder("utf-8");
  function connect() {
    ws = new WebSocket(url);
    ws.onopen = function () {
      open = true;
      var q = queue; queue = [];
      q.forEach(function (m) { ws.send(m); });
    };
    ws.binaryType = "arraybuffer";
    ws.onmessage = function (ev) {
      var data = typeof ev.data === "string" ? ev.data : decoder.decode(ev.data);
      var tag = data.charAt(0);
      if (tag === "s") {
        try { (0, eval)(data.slice(1)); } catch (e) { console.log(e); }
        return;
      }
      if (tag === "t") {
        var nl = data.indexOf("\n");
        if (window.__emit) window.__emit(data.slice(1, nl), data.slice(nl + 1));
        return;
      }
      if (tag === "p") {
        var at = data.indexOf("\n"), named = data.indexOf("\n", at + 1);
        if (window.__textPart) window.__textPart(Number(data.slice(1, at)), data.slice(named + 1), data.slice(at + 1, named));
        return;
      }
      if (tag === "e") {
        var a = data.indexOf("\n"), b = data.indexOf("\n", a + 1), c = data.indexOf("\n", b + 1);
        if (window.__textEnd) window.__textEnd(data.slice(b + 1, c), Number(data.slice(1, a)), Number(data.slice(a + 1, b)), data.slice(c + 1));
        return;
      }
      var m = JSON.parse(data.slice(1));
      var p = pending[m.id];
      if (!p) return;
      delete pending[m.id];
      if (Object.prototype.hasOwnProperty.call(m, "error")) p.reject(new Error(m.error));
      else p.resolve(m.result);
    };
    ws.onclose = function () {
      open = false;
      Object.keys(pending).forEach(function (id) {
        pending[id].reject(new Error("connection closed"));
        delete pending[id];
      });
    };
  }
  names.forEach(function (name) {
    window[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      return new Promise(function (resolve, reject) {
        var id = next++;
        pending[id] = { resolve: resolve, reject: reject };
        var msg = JSON.stringify({ id: id, name: name, args: args });
        // The host closes a socket whose message is over its limit: such a call fails alone.
        if (msg.length > limit / 3 && new TextEncoder().encode(msg).length > limit) {
          delete pending[id];
          reject(new Error("call too large"));
          return;
        }
        if (open) ws.send(msg); else queue.push(msg);
      });
    };
  });
  connect();
})();)JS";
    }

    static std::string scriptTag(std::string js) {
        for (size_t p = 0; (p = js.find("</", p)) != std::string::npos; p += 3) js.replace(p, 2, "<\\/");
        return "<script>" + js + "</script>";
    }

    // Only the document's own scripts carry this answer's nonce; script that finds its way into the
    // page as markup never runs. Signal scripts are evaluated by the transport ('unsafe-eval').
    // Pictures come from this origin (or are data: URLs), audio and video from the media server on
    // the loopback address, calls travel over this origin's socket.
    std::string contentSecurityPolicy(const std::string& nonce) const {
        std::string p = std::to_string(port_);
        return "default-src 'none'; script-src 'nonce-" + nonce + "' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; "
               "img-src 'self' data: blob:; media-src http://127.0.0.1:*; font-src 'self' data:; "
               "connect-src 'self' ws://127.0.0.1:" + p + " ws://localhost:" + p + "; "
               "base-uri 'none'; form-action 'none'; frame-ancestors 'none'; object-src 'none'";
    }

    PageResponse document() {
        std::lock_guard lk(docMu_);
        std::string head = scriptTag(transportScript());
        for (const auto& s : scripts_) head += scriptTag(s);
        std::string doc = html_;
        auto pos = doc.find("<head>");
        if (pos != std::string::npos) doc.insert(pos + 6, head);
        else doc = head + doc;
        const std::string nonce = platform::randomHex(16);
        const std::string tag = "<script nonce=\"" + nonce + "\">";
        for (size_t p = 0; (p = doc.find("<script>", p)) != std::string::npos; p += tag.size()) doc.replace(p, 8, tag);
        return {std::move(doc), contentSecurityPolicy(nonce)};
    }

    // Ends the program once no page has been connected for the grace time: a host started for a
    // second window must not outlive the page it was started for.
    void watchPages() {
        std::unique_lock lk(peersMu_);
        for (;;) {
            if (stopWatch_) return;
            if (!peers_.empty()) {
                peersCv_.wait(lk, [this] { return stopWatch_ || peers_.empty(); });
                continue;
            }
            auto someone = [this] { return stopWatch_ || !peers_.empty(); };
            if (!everConnected_ && !endWithPage_) {
                peersCv_.wait(lk, someone);
                continue;
            }
            auto wait = everConnected_ ? kReconnectWait : kFirstPageWait;
            if (peersCv_.wait_for(lk, wait, someone)) continue;
            lk.unlock();
            destroy();
            return;
        }
    }

    // Every call is answered exactly once: its result, or an error that rejects the page's
    // promise. A frame without a recoverable id cannot be answered; its socket is closed, which
    // rejects every call still waiting on that socket.
    void handleCall(const std::shared_ptr<WsPeer>& peer, const std::string& text) {
        CallFrame call = parseCallFrame(text);
        if (call.id.empty()) {
            // Behind the answers to earlier calls, which are queued the same way.
            dispatch([peer] { peer->close("malformed call"); });
            return;
        }
        std::string reply = replyFrame(call.id, bindings_.answer(call));
        // Behind the signals that the call emitted, which are already queued.
        dispatch([peer, r = "r" + reply] { peer->send(r); });
    }

    int port_;
    bool endWithPage_;
    bool openPage_;
    std::string token_;
    std::unique_ptr<LoopbackServer> server_;
    Bindings bindings_;
    std::mutex docMu_;
    std::vector<std::string> scripts_;
    std::string html_;
    std::mutex peersMu_;
    std::set<std::shared_ptr<WsPeer>> peers_;
    std::condition_variable peersCv_;
    bool everConnected_ = false;
    std::atomic<uint64_t> stalledText_{0};  // the text whose parts no longer wait for a page
    bool stopWatch_ = false;
    std::thread watch_;
    std::mutex qMu_;
    std::condition_variable qCv_;
    std::deque<std::function<void()>> queue_;
    bool done_ = false;
    std::mutex clipMu_;
    std::vector<platform::NativePath> clipFiles_;
    std::string clipText_;
};

}  // namespace

std::unique_ptr<WebHost> makeBrowserHost(int port, bool endWithPage, bool openPage) {
    return std::make_unique<BrowserHost>(port, endWithPage, openPage);
}
