// Browser mode: the page is served from memory over loopback HTTP with its page-load scripts
// inlined first in <head>; one WebSocket per page carries calls, results and signal scripts in one
// ordered stream. The UI thread is the main thread's task queue.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "host/binding_names.h"
#include "host/browser/loopback_server.h"
#include "host/web_host.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "util/json.h"

namespace {

class BrowserHost : public WebHost {
public:
    explicit BrowserHost(int port) : port_(port) {}

    bool create(const WindowOptions&) override {
        token_ = platform::randomHex(16);
        LoopbackHandlers h;
        h.page = [this] { return document(); };
        h.localFile = [](const std::string& path) { return platform::toNative(path); };
        h.opened = [this](std::shared_ptr<WsPeer> p) {
            std::lock_guard lk(peersMu_);
            peers_.insert(p);
        };
        h.closed = [this](std::shared_ptr<WsPeer> p) {
            std::lock_guard lk(peersMu_);
            peers_.erase(p);
        };
        h.message = [this](std::shared_ptr<WsPeer> p, std::string msg) {
            dispatch([this, p, m = std::move(msg)] { handleCall(p, m); });
        };
        server_ = std::make_unique<LoopbackServer>(token_, std::move(h));
        int port = server_->start(port_);
        if (port < 0) return false;
        port_ = port;
        std::cout << "http://127.0.0.1:" << port_ << "/?token=" << token_ << std::endl;
        return true;
    }

    uintptr_t nativeHandle() override { return 0; }

    void bind(const std::string& name, Binding fn) override { bindings_[name] = std::move(fn); }

    void addPageLoadScript(const std::string& js) override {
        std::lock_guard lk(docMu_);
        scripts_.push_back(js);
    }

    // Frames are tagged by their first character: "s" + a signal script, sent as it is (it is
    // valid UTF-8 already, and re-escaping a large listing would cost as much as building it), or
    // "r" + the JSON of a call's reply.
    void evaluate(const std::string& js) override {
        std::string msg;
        msg.reserve(js.size() + 1);
        msg += 's';
        msg += js;
        std::lock_guard lk(peersMu_);
        size_t left = peers_.size();
        for (auto& p : peers_) p->send(--left == 0 ? std::move(msg) : msg);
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
        std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
        setHtml(platform::readWholeFile(path, int64_t{64} << 20).value_or(""));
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
    bool setIcon(const std::string&) override { return false; }

    void setClipboardFiles(const std::vector<std::string>& paths, bool) override {
        std::lock_guard lk(clipMu_);
        clipFiles_ = paths;
        clipText_.clear();
    }
    std::vector<std::string> clipboardFiles() override {
        std::lock_guard lk(clipMu_);
        return clipFiles_;
    }
    void setClipboardText(const std::string& text) override {
        std::lock_guard lk(clipMu_);
        clipText_ = text;
        clipFiles_.clear();
    }
    std::string clipboardText() override {
        std::lock_guard lk(clipMu_);
        return clipText_;
    }

    std::string pictureBase() override { return "/file?token=" + token_ + "&path="; }

private:
    // The transport: defines window["b_" + name] for every bound name; each returns a promise
    // settled by the host's reply over the page's socket. Signal scripts arrive on the same socket.
    std::string transportScript() const {
        const std::string names = bindingNamesJson(bindings_);
        return R"JS((function () {
  var names = )JS" + names + R"JS(;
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
      if (data.charAt(0) === "s") {
        try { (0, eval)(data.slice(1)); } catch (e) { console.log(e); }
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

    std::string document() {
        std::lock_guard lk(docMu_);
        std::string head = scriptTag(transportScript());
        for (const auto& s : scripts_) head += scriptTag(s);
        std::string doc = html_;
        auto pos = doc.find("<head>");
        if (pos != std::string::npos) doc.insert(pos + 6, head);
        else doc = head + doc;
        return doc;
    }

    void handleCall(const std::shared_ptr<WsPeer>& peer, const std::string& text) {
        util::Json m = util::parseJson(text);
        if (m.is_discarded() || !m.is_object() || !m.contains("id")) return;
        util::Json id = m["id"];
        std::string reply;
        auto it = m.contains("name") && m["name"].is_string() ? bindings_.find(m["name"].get<std::string>())
                                                               : bindings_.end();
        if (it == bindings_.end()) {
            reply = "{\"id\":" + id.dump() + ",\"error\":\"unknown method\"}";
        } else {
            std::string args = m.contains("args") ? m["args"].dump() : "[]";
            try {
                reply = "{\"id\":" + id.dump() + ",\"result\":" + it->second(args) + "}";
            } catch (const std::exception& e) {
                reply = "{\"id\":" + id.dump() + ",\"error\":" + util::jsonString(e.what()) + "}";
            }
        }
        // Behind the signals that the call emitted, which are already queued.
        dispatch([peer, r = "r" + reply] { peer->send(r); });
    }

    int port_;
    std::string token_;
    std::unique_ptr<LoopbackServer> server_;
    std::map<std::string, Binding> bindings_;
    std::mutex docMu_;
    std::vector<std::string> scripts_;
    std::string html_;
    std::mutex peersMu_;
    std::set<std::shared_ptr<WsPeer>> peers_;
    std::mutex qMu_;
    std::condition_variable qCv_;
    std::deque<std::function<void()>> queue_;
    bool done_ = false;
    std::mutex clipMu_;
    std::vector<std::string> clipFiles_;
    std::string clipText_;
};

}  // namespace

std::unique_ptr<WebHost> makeBrowserHost(int port) { return std::make_unique<BrowserHost>(port); }
