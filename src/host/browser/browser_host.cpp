// Browser mode: the page is served from memory over loopback HTTP with its page-load scripts
// inlined first in <head>; one WebSocket per page carries the transport's messages both ways in
// one ordered stream. The UI thread is the main thread's task queue.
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
            dispatch([this, p, m = std::move(msg)]() mutable {
                // Answered on the socket the call came on; a message that cannot be answered
                // closes it, which rejects every call still waiting on that socket.
                CallOrigin origin;
                origin.reply = [p](std::string reply) { p->send(std::move(reply)); };
                origin.refuse = [p](const std::string& reason) { p->close(reason); };
                core().receive(std::move(m), std::move(origin));
            });
        };
        server_ = std::make_unique<LoopbackServer>(token_, std::move(h));
        int port = server_->start(port_);
        if (port < 0) return false;
        port_ = port;
        const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
        std::cout << url << std::endl;
        if (openPage_)
            platform::ignoreFailure(platform::openWebPage(url), "the address printed above opens the page by hand");
        watch_ = std::thread([this] { watchPages(); });
        return true;
    }

    // Every message goes to every page's socket, in order.
    void post(std::string head, std::shared_ptr<const std::string> body) override {
        std::lock_guard lk(peersMu_);
        for (auto& p : peers_) p->send(head, body);
    }

    void runScript(const std::string& js) override { post("s", std::make_shared<const std::string>(js)); }

    // A text's parts are written while later ones are made, but no more than kPartsAhead bytes
    // wait for the socket: the page reads them no faster, and the host then never holds the whole
    // of a large listing. A page that reads nothing for kPartsWait is no longer waited for.
    void postPart(uint64_t text, std::string head, std::shared_ptr<const std::string> body) override {
        std::vector<std::shared_ptr<WsPeer>> peers;
        {
            std::lock_guard lk(peersMu_);
            peers.assign(peers_.begin(), peers_.end());
        }
        for (auto& p : peers) p->send(head, body);
        body.reset();
        if (text == stalledText_) return;
        for (auto& p : peers)
            if (!p->waitQueuedBelow(kPartsAhead, kPartsWait)) stalledText_ = text;
    }

    // The page's socket, opened when the document starts; calls made before it is open wait for it.
    std::string transportAdapter() const override {
        return R"JS(function (receive, lost) {
  var ws = new WebSocket("ws://" + location.host + "/ws?token=)JS" + token_ + R"JS(");
  var open = false, queue = [];
  var decoder = new TextDecoder("utf-8");
  ws.binaryType = "arraybuffer";
  ws.onopen = function () {
    open = true;
    var q = queue; queue = [];
    q.forEach(function (m) { ws.send(m); });
  };
  ws.onmessage = function (ev) { receive(typeof ev.data === "string" ? ev.data : decoder.decode(ev.data)); };
  ws.onclose = function () { open = false; lost("connection closed"); };
  return function (text) { if (open) ws.send(text); else queue.push(text); };
})JS";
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

    // The system's clipboard where the platform reaches one (Windows), else one of this host's own.
    void setClipboardFiles(const std::vector<platform::NativePath>& paths, bool cut) override {
        if (platform::hasSystemClipboard()) {
            platform::ignoreFailure(platform::putClipboardFiles(paths, cut), kHandOffUnreported);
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
            platform::ignoreFailure(platform::putClipboardText(text), kHandOffUnreported);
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
            platform::ignoreFailure(platform::openDefault(file), kHandOffUnreported);
            return;
        }
        std::thread([file] {
            if (platform::openWithChooser(file).error() == std::errc::not_supported)
                platform::ignoreFailure(platform::openDefault(file), kHandOffUnreported);
        }).detach();
    }

    std::string pictureBase() override { return "/file?token=" + token_ + "&path="; }

    // A second window is a second browser-mode host that prints its own URL and ends with its page.
    std::vector<std::string> secondWindowOptions() override { return {"--serve", "--end-with-page"}; }

private:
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
        std::string head;
        for (const auto& s : core().pageScripts()) head += scriptTag(s);
        std::string doc;
        {
            std::lock_guard lk(docMu_);
            doc = html_;
        }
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

    int port_;
    bool endWithPage_;
    bool openPage_;
    std::string token_;
    std::unique_ptr<LoopbackServer> server_;
    std::mutex docMu_;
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
