#pragma once
// The web-view host: one window filled by a web view, plus the window-system services the
// bindings need. One implementation per kind: gtk/ (desktop window) and browser/ (loopback HTTP
// and one WebSocket per page).
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "util/emit.h"

struct WindowOptions {
    std::string title;
    std::string appId;
    int width = 1280;
    int height = 820;
    int minWidth = 820;
    int minHeight = 560;
};

// Limits shared by both hosts. A call's message is at most 64 MiB (a selection of 100,000 long
// paths is a fifth of that). Pictures over 256 MiB are not served: no picture the page shows is
// that large, and a thumbnail request must not pull gigabytes through the host.
constexpr size_t kMaxCallBytes = 64u * 1024 * 1024;
constexpr int64_t kMaxPictureBytes = 256ll * 1024 * 1024;
// Headers of every picture the hosts serve: the file is never run as a document, whatever it
// holds, and its type comes from its extension, never from its bytes.
constexpr const char* kPictureCsp = "sandbox; default-src 'none'";

// Thrown by a binding to reject the page's promise with the message as the error text.
struct BindError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Files another program dropped onto the window: native paths, Shift held (move instead of copy),
// and the drop point in the page's CSS pixels.
struct FileDrop {
    std::vector<std::string> nativePaths;
    bool move = false;
    double x = 0, y = 0;
};

class WebHost {
public:
    // Takes the arguments as the JSON text of an array and returns the JSON text of the result.
    // Runs on the UI thread. Throws BindError to reject the call.
    using Binding = std::function<std::string(const std::string& argsJson)>;

    virtual ~WebHost() = default;

    // Opens the window (or, in browser mode, the listener). False when it cannot be created.
    virtual bool create(const WindowOptions& opts) = 0;
    virtual uintptr_t nativeHandle() = 0;
    virtual void bind(const std::string& name, Binding fn) = 0;
    // Runs at the creation of every document, before its own scripts, in the order added.
    virtual void addPageLoadScript(const std::string& js) = 0;
    // UI thread only.
    virtual void evaluate(const std::string& js) = 0;
    // UI thread only: calls window.__emit(name, text) in the page, like evaluating the signal's
    // script; hosts that can pass the text as an argument override it to skip the script.
    virtual void emitText(const std::string& name, std::string text) { evaluate(util::namedSignalScript(name, text)); }
    // Any thread: hands part `id` of signal `name`'s text to the page at once, ahead of the queue
    // (see util::Emitter::sendPart); the page holds it until the text's last part.
    virtual void sendTextPart(const std::string& name, uint64_t id, std::string part) {
        dispatch([this, name, id, p = std::move(part)] { evaluate(util::textPartScript(name, id, p)); });
    }
    // UI thread only: the last part of text `id`, made of `count` parts: the page joins them and
    // calls window.__emit(name, text).
    virtual void emitTextEnd(const std::string& name, uint64_t id, size_t count, std::string last) {
        evaluate(util::textEndScript(name, id, count, last));
    }
    // Any thread: queues the action for the UI thread, FIFO.
    virtual void dispatch(std::function<void()> action) = 0;
    virtual void navigate(const std::string& url) = 0;
    virtual void setHtml(const std::string& html) = 0;
    // Runs the UI loop until the window has been destroyed.
    virtual void run() = 0;
    // Requests the close; the loop ends afterwards.
    virtual void destroy() = 0;

    // Window-system services; the browser host does nothing for these.
    virtual void minimize() = 0;
    virtual void toggleWorkArea() = 0;  // fill the primary work area, or restore the saved rect
    virtual void beginMove() = 0;
    // One of "left", "right", "top", "bottom", "top-left", "top-right", "bottom-left",
    // "bottom-right"; anything else does nothing.
    virtual void beginResize(const std::string& edge) = 0;
    virtual bool setIcon(const platform::NativePath& icon) = 0;

    // Clipboard: lists of files, and UTF-8 text.
    virtual void setClipboardFiles(const std::vector<platform::NativePath>& files, bool cut) = 0;
    virtual std::vector<platform::NativePath> clipboardFiles() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() = 0;

    // Drag and drop with other programs (the desktop window; browser mode can do neither). The
    // handler runs on the UI thread for each drop of files from another program. The offered
    // files are what a drag the page starts carries to other programs, until that drag ends.
    virtual void onFileDrop(std::function<void(FileDrop)>) {}
    virtual void offerDraggedFiles(const std::vector<platform::NativePath>& /*files*/) {}

    // Lets the user choose the application that opens the native file (the desktop window shows
    // the system's application chooser). Without a chooser the file opens with its default
    // application. Returns without waiting for the choice.
    virtual void chooseApplication(const platform::NativePath& file) { platform::openDefault(file); }

    // Base URL that the page prefixes to a percent-encoded native path to show a local picture.
    virtual std::string pictureBase() = 0;

    // The page document as this host shows it (the desktop window adds its content security
    // policy; browser mode sends its policy with every answer).
    virtual std::string preparePage(std::string html) { return html; }

    // Host options for a second process of this program that opens another window of the same
    // kind (none: the second process picks its own host).
    virtual std::vector<std::string> secondWindowOptions() { return {}; }
};

// port 0: any free port. The program ends a few seconds after its last page went away;
// `endWithPage`: it also ends when no first page connects within a minute (a host started for a
// second window). `openPage`: the page is also opened in the user's web browser.
std::unique_ptr<WebHost> makeBrowserHost(int port, bool endWithPage = false, bool openPage = false);
// Browser mode over the WebView2 window's message frames (host/framed_web_host.h), its web view
// a window.chrome.webview stand-in over the page's socket: the page as the WebView2 window runs it.
std::unique_ptr<WebHost> makeFramedBrowserHost(int port);
std::unique_ptr<WebHost> makeDesktopHost();               // nullptr when no display can be opened
