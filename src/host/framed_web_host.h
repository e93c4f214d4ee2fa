#pragma once
// The bridge of a web view that the host reaches only through text messages and start-up scripts
// (the WebView2 window): calls, replies, signals and the parts of large texts travel as the frames
// of host/message_frames.h. The web view's own code supplies a WebViewPort; everything here is the
// same for any such web view.
//
// Order: every frame is posted on the UI thread in the order of the UI queue, and a call's reply is
// queued behind the signals the call emitted. A call is never run inside the web view's message
// handler: it is queued, so a binding that runs a modal loop (moving the window, a dialog) runs it
// from the UI loop, and calls that arrive meanwhile wait until it returns.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/bindings.h"
#include "host/web_host.h"

class WebViewPort {
public:
    virtual ~WebViewPort() = default;
    // UI thread: hands one frame to the page's transport script.
    virtual void post(const std::string& frame) = 0;
    // UI thread: runs a script in the page's document.
    virtual void runScript(const std::string& js) = 0;
    // A script run at the creation of every later document, before its own, in the order added.
    virtual void addStartupScript(const std::string& js) = 0;
    virtual void load(const std::string& url) = 0;
    virtual void loadHtml(const std::string& html) = 0;
    // Any thread: runs the action on the UI thread, in the order queued.
    virtual void queue(std::function<void()> action) = 0;
    virtual bool onUiThread() const = 0;
};

class FramedWebHost : public WebHost {
public:
    // The private address under which the web view asks the host for local pictures.
    static constexpr const char* kPictureBase = "https://pictures.oskeli.example/file?path=";

    void bind(const std::string& name, Binding fn) override { bindings_.add(name, std::move(fn)); }
    void addPageLoadScript(const std::string& js) override;
    void evaluate(const std::string& js) override;
    void emitText(const std::string& name, std::string text) override;
    void sendTextPart(const std::string& name, uint64_t id, std::string part) override;
    void emitTextEnd(const std::string& name, uint64_t id, size_t count, std::string last) override;
    void dispatch(std::function<void()> action) override { port_->queue(std::move(action)); }
    void navigate(const std::string& url) override;
    void setHtml(const std::string& html) override;
    void onFileDrop(std::function<void(FileDrop)> handler) override { dropHandler_ = std::move(handler); }
    std::string pictureBase() override { return kPictureBase; }
    std::string preparePage(std::string html) override;

    // UI thread, from the web view's message handler: one message of the page, with the paths of
    // the files it carries (a drop). Returns at once; the work is queued.
    void receive(const std::string& message, std::vector<std::string> filePaths = {});

protected:
    // `port` outlives this host.
    explicit FramedWebHost(WebViewPort* port) : port_(port) {}

private:
    void startScripts();
    void runCalls();

    WebViewPort* port_;
    Bindings bindings_;
    std::vector<std::string> scripts_;
    bool scriptsStarted_ = false;
    std::deque<std::string> calls_;
    bool running_ = false;
    std::function<void(FileDrop)> dropHandler_;
};
