#pragma once
// The web-view host: one window filled by a web view, plus the window-system services the
// bindings need. One backend per kind: gtk/ (desktop window) and browser/ (loopback HTTP and one
// WebSocket per page), each on the one web core (host/web_core.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/web_core.h"
#include "platform/shell.h"

struct WindowOptions {
    std::string title;
    std::string appId;
    int width = 1280;
    int height = 820;
    int minWidth = 820;
    int minHeight = 560;
};

// Limits shared by every host. A call's message is at most 64 MiB (a selection of 100,000 long
// paths is a fifth of that). Pictures over 256 MiB are not served: no picture the page shows is
// that large, and a thumbnail request must not pull gigabytes through the host.
constexpr size_t kMaxCallBytes = 64u * 1024 * 1024;
constexpr int64_t kMaxPictureBytes = 256ll * 1024 * 1024;
// Headers of every picture the hosts serve: the file is never run as a document, whatever it
// holds, and its type comes from its extension, never from its bytes.
constexpr const char* kPictureCsp = "sandbox; default-src 'none'";

// Files another program dropped onto the window: native paths, Shift held (move instead of copy),
// and the drop point in the page's CSS pixels.
struct FileDrop {
    std::vector<std::string> nativePaths;
    bool move = false;
    double x = 0, y = 0;
};

// The window-system services of a desktop window. Browser mode has none (WebHost::window() is null).
class DesktopWindow {
public:
    virtual ~DesktopWindow() = default;
    virtual uintptr_t nativeHandle() = 0;
    virtual void minimize() = 0;
    virtual void toggleWorkArea() = 0;  // fill the primary work area, or restore the saved rect
    virtual void beginMove() = 0;
    // One of "left", "right", "top", "bottom", "top-left", "top-right", "bottom-left",
    // "bottom-right"; anything else does nothing.
    virtual void beginResize(const std::string& edge) = 0;
    virtual bool setIcon(const platform::NativePath& icon) = 0;
    // Drag and drop with other programs. The handler runs on the UI thread for each drop of files
    // from another program. The offered files are what a drag the page starts carries to other
    // programs, until that drag ends; the answer is "" there. A window whose web view cannot
    // carry them (WebView2) runs the drag of the files itself instead, until it ends, and answers
    // how it ended (see fileDragEndJson in host/windows/file_drag.h).
    virtual void onFileDrop(std::function<void(FileDrop)> handler) = 0;
    virtual std::string offerDraggedFiles(const std::vector<platform::NativePath>& files) = 0;
};

// A web view backend: the port of the web core (host/web_port.h: dispatch, post, runScript,
// the transport adapter) and what only the backend can do (open and run its window or listener,
// load the page, the clipboard). The transport itself is the core's; the members below that
// are not virtual hand on to it.
class WebHost : public WebPort {
public:
    using Binding = ::Binding;

    WebHost() : core_(*this) {}
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void bind(const std::string& name, Binding fn) { core_.bind(name, std::move(fn)); }
    // Runs at the creation of every document, before its own scripts, in the order added. A
    // backend whose web view takes its scripts once adds the later ones to it too.
    virtual void addPageLoadScript(const std::string& js) { core_.addPageLoadScript(js); }
    // UI thread only.
    void evaluate(const std::string& js) { core_.evaluate(js); }
    // UI thread only: calls window.__emit(name, text) in the page with the text as it is.
    void emitText(const std::string& name, std::string text) { core_.emitText(name, std::move(text)); }
    // Any thread: hands part `id` of signal `name`'s text to the page at once, ahead of the queue
    // (see util::Emitter::sendPart); the page holds it until the text's last part.
    void sendTextPart(const std::string& name, uint64_t id, std::string part) {
        core_.sendTextPart(name, id, std::move(part));
    }
    // UI thread only: the last part of text `id`, made of `count` parts: the page joins them and
    // calls window.__emit(name, text).
    void emitTextEnd(const std::string& name, uint64_t id, size_t count, std::string last) {
        core_.emitTextEnd(name, id, count, std::move(last));
    }

    // Opens the window (or, in browser mode, the listener). False when it cannot be created.
    virtual bool create(const WindowOptions& opts) = 0;
    virtual void navigate(const std::string& url) = 0;
    virtual void setHtml(const std::string& html) = 0;
    // Runs the UI loop until the window has been destroyed.
    virtual void run() = 0;
    // Requests the close; the loop ends afterwards.
    virtual void destroy() = 0;

    // The desktop window's services; none in browser mode.
    virtual DesktopWindow* window() { return nullptr; }

    // UI thread, from a binding: runs `work` on a thread of its own and returns once it has
    // ended, the UI loop running meanwhile, so that what the work hands to the page (a listing's
    // parts) reaches it, and is drawn, while the rest is made. Calls that arrive meanwhile wait
    // for this one; its reply still follows what the work emitted. A backend whose parts leave
    // from any thread at once runs it in place.
    virtual void runAside(const std::function<void()>& work) { work(); }

    // Why a hand-off or clipboard write may fail unchecked: the page is told nothing of them, a
    // clipboard another program holds stays as it was, and the system shows its own message
    // when no application takes an item.
    static constexpr const char* kHandOffUnreported = "hand-offs and clipboard writes report nothing to the page";

    // Clipboard: lists of files, and UTF-8 text.
    virtual void setClipboardFiles(const std::vector<platform::NativePath>& files, bool cut) = 0;
    virtual std::vector<platform::NativePath> clipboardFiles() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() = 0;

    // Lets the user choose the application that opens the native file (the desktop window shows
    // the system's application chooser). Without a chooser the file opens with its default
    // application. Returns without waiting for the choice.
    virtual void chooseApplication(const platform::NativePath& file) {
        platform::ignoreFailure(platform::openDefault(file), kHandOffUnreported);
    }

    // Base URL that the page prefixes to a percent-encoded native path to show a local picture.
    virtual std::string pictureBase() = 0;

    // The page document as this host shows it (the desktop window adds its content security
    // policy; browser mode sends its policy with every answer).
    virtual std::string preparePage(std::string html) { return html; }

    // Host options for a second process of this program that opens another window of the same
    // kind (none: the second process picks its own host).
    virtual std::vector<std::string> secondWindowOptions() { return {}; }

protected:
    WebCore& core() { return core_; }

private:
    WebCore core_;
};

// port 0: any free port. The program ends a few seconds after its last page went away;
// `endWithPage`: it also ends when no first page connects within a minute (a host started for a
// second window). `openPage`: the page is also opened in the user's web browser.
std::unique_ptr<WebHost> makeBrowserHost(int port, bool endWithPage = false, bool openPage = false);
// Browser mode over the WebView2 window's message frames (host/framed_web_host.h), its web view
// a window.chrome.webview stand-in over the page's socket: the page as the WebView2 window runs it.
std::unique_ptr<WebHost> makeFramedBrowserHost(int port);
std::unique_ptr<WebHost> makeDesktopHost();               // nullptr when no display can be opened
