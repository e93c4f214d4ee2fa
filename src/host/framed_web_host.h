#pragma once
// The web core's port for a web view that the host reaches only through text messages and
// start-up scripts (the WebView2 window): every message of the core (host/web_core.h) travels as
// one text frame (host/message_frames.h). The web view's own code supplies a WebViewPort;
// everything here is the same for any such web view.
//
// A call is never run inside the web view's message handler: it is queued, so a binding that
// runs a modal loop (moving the window, a dialog) runs it from the UI loop, and calls that arrive
// meanwhile wait until it returns.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/web_host.h"
#include "platform/native_path.h"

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

    void addPageLoadScript(const std::string& js) override;
    void navigate(const std::string& url) override;
    void setHtml(const std::string& html) override;
    std::string pictureBase() override { return kPictureBase; }
    std::string preparePage(std::string html) override;
    // The local picture that a request under kPictureBase names: the query value "path" holding an
    // absolute page path, percent-encoded. Nothing for any other address.
    static std::optional<platform::NativePath> picturePath(std::string_view url);

    // The handler of files dropped onto the page from another program (the window's drops).
    void onFileDrop(std::function<void(FileDrop)> handler) { dropHandler_ = std::move(handler); }

    // UI thread, from the web view's message handler: one message of the page, with the paths of
    // the files it carries (a drop). Returns at once; the work is queued.
    void receive(const std::string& message, std::vector<std::string> filePaths = {});

    // The port of the core.
    void dispatch(std::function<void()> action) override { port_->queue(std::move(action)); }
    void post(std::string head, std::shared_ptr<const std::string> body) override;
    void runScript(const std::string& js) override;
    void postPart(uint64_t text, std::string head, std::shared_ptr<const std::string> body) override;
    std::string transportAdapter() const override;

protected:
    // `port` outlives this host.
    explicit FramedWebHost(WebViewPort* port) : port_(port) {}

private:
    void startScripts();

    WebViewPort* port_;
    bool scriptsStarted_ = false;
    std::function<void(FileDrop)> dropHandler_;
};
