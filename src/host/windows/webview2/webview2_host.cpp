// The desktop window of the Windows build: a borderless window whose client area is one WebView2
// controller. Everything WebView2 needs is here; the transport is the web core's, carried as the
// frames of FramedWebHost. The UI thread is a single-threaded COM apartment and every WebView2 call is
// made on it.
#include <windows.h>
#include <shlobj.h>

#include <WebView2.h>

#include <thread>

#include "host/framed_web_host.h"
#include "host/picture_answer.h"
#include "host/windows/borderless_window.h"
#include "host/windows/file_drag.h"
#include "host/windows/ui_message_queue.h"
#include "host/windows/webview2/com_handler.h"
#include "host/windows/webview2/file_stream.h"
#include "host/windows/webview2/runtime_loader.h"
#include "host/windows/webview2_window.h"
#include "platform/clipboard.h"
#include "platform/shell.h"
#include "platform/windows/text_wide.h"
#include "util/url_query.h"

namespace {

using platform::win::narrow;
using platform::win::widen;

// The runtime may take a while to start its browser process on a cold machine; one that never
// answers must not leave the program without a window for good.
constexpr DWORD kCreateWait = 60000;

std::string takeText(LPWSTR text) {
    if (!text) return "";
    std::string s = narrow(text);
    CoTaskMemFree(text);
    return s;
}

// Runs the thread's messages until `done` holds or the wait is over (false then).
bool pumpUntil(const bool& done) {
    const ULONGLONG end = GetTickCount64() + kCreateWait;
    while (!done) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// %LOCALAPPDATA%\OskeliFileExplorer\WebView2: the runtime's default, a folder beside the
// executable, cannot be written when the program is installed under Program Files.
std::wstring userDataFolder() {
    PWSTR base = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base)) && base)
        folder = std::wstring(base) + L"\\OskeliFileExplorer\\WebView2";
    CoTaskMemFree(base);
    if (!folder.empty()) SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder;
}

// "Name: value" lines, as CreateWebResourceResponse takes headers.
std::wstring headerLines(const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string text;
    for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
    return widen(text);
}

class WebView2Port final : public WebViewPort {
public:
    explicit WebView2Port(UiMessageQueue& queue) : queue_(queue) {}
    void attach(ICoreWebView2* view) { view_.share(view); }
    void detach() { view_.reset(); }

    void post(const std::string& frame) override {
        if (view_) view_->PostWebMessageAsString(widen(frame).c_str());
    }
    void runScript(const std::string& js) override {
        if (view_) view_->ExecuteScript(widen(js).c_str(), nullptr);
    }
    void addStartupScript(const std::string& js) override {
        if (view_) view_->AddScriptToExecuteOnDocumentCreated(widen(js).c_str(), nullptr);
    }
    void load(const std::string& url) override {
        page_ = url;
        if (view_) view_->Navigate(widen(url).c_str());
    }
    void loadHtml(const std::string& html) override {
        page_ = "about:blank";
        if (view_) view_->NavigateToString(widen(html).c_str());
    }
    void queue(std::function<void()> action) override { queue_.push(std::move(action)); }
    bool onUiThread() const override { return queue_.onUiThread(); }

    // The one document the view may show (a reload of it included).
    // The page's file URL is given with its path as it is, the view asks with its escaped form.
    bool isPage(const std::string& uri) const {
        return !page_.empty() && (uri == "about:blank" || util::percentDecode(uri) == util::percentDecode(page_));
    }

private:
    UiMessageQueue& queue_;
    ComRef<ICoreWebView2> view_;
    std::string page_;
};

class WebView2Host final : public FramedWebHost, public DesktopWindow {
public:
    WebView2Host() : FramedWebHost(&port_), port_(queue_) {}
    ~WebView2Host() override {
        port_.detach();
        if (controller_) controller_->Close();
    }

    // Everything up to a working web view in the hidden window; the window shows in create().
    bool start(std::string& why) {
        // A single-threaded apartment with OLE, which drags of files need.
        HRESULT com = OleInitialize(nullptr);
        if (FAILED(com)) {
            why = "the UI thread could not enter a single-threaded COM apartment";
            return false;
        }
        // Sizes are in physical pixels on every monitor. A system without the call (or a process
        // whose manifest already set it) keeps what it has.
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            using SetContext = BOOL(WINAPI*)(HANDLE);
            if (auto set = reinterpret_cast<SetContext>(
                    reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext"))))
                set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        }
        if (!queue_.start()) {
            why = "the UI queue's window could not be made";
            return false;
        }
        if (!makeEnvironment(why)) return false;
        BorderlessWindow::Events events;
        events.resized = [this](RECT client) {
            if (controller_) controller_->put_Bounds(client);
        };
        // Pop-ups the web view draws itself (a list's choices, the input method's window) follow
        // the window.
        events.moved = [this] {
            if (controller_) controller_->NotifyParentWindowPositionChanged();
        };
        events.activated = [this] {
            if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        };
        events.destroyed = [] { PostQuitMessage(0); };
        if (!window_.create(std::move(events))) {
            why = "the window could not be made";
            return false;
        }
        return makeController(why) && setUpView(why);
    }

    bool create(const WindowOptions& opts) override {
        // The application user model ID is the process's, set at start before any window.
        window_.show(opts);
        RECT client{};
        GetClientRect(window_.hwnd(), &client);
        controller_->put_Bounds(client);
        controller_->put_IsVisible(TRUE);
        controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        return true;
    }

    DesktopWindow* window() override { return this; }
    uintptr_t nativeHandle() override { return reinterpret_cast<uintptr_t>(window_.hwnd()); }

    void run() override {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    void destroy() override {
        queue_.push([this] { window_.close(); });
    }

    void minimize() override { window_.minimize(); }
    void toggleWorkArea() override { window_.toggleWorkArea(); }
    void beginMove() override { window_.beginMove(); }
    void beginResize(const std::string& edge) override { window_.beginResize(edge); }
    bool setIcon(const platform::NativePath& icon) override { return window_.setIcon(widen(icon.text())); }
    void onFileDrop(std::function<void(FileDrop)> handler) override { FramedWebHost::onFileDrop(std::move(handler)); }
    // The web view's drag cannot carry files to other programs: the page leaves the drag of its
    // entries to this, a drag of the system's own. Calls are never run inside a WebView2 handler,
    // so its modal loop runs from the UI loop.
    std::string offerDraggedFiles(const std::vector<platform::NativePath>& files) override {
        return fileDragEndJson(runFileDrag(window_.hwnd(), files));
    }

    void setClipboardFiles(const std::vector<platform::NativePath>& files, bool cut) override {
        platform::ignoreFailure(platform::putClipboardFiles(files, cut), kHandOffUnreported);
    }
    std::vector<platform::NativePath> clipboardFiles() override {
        return platform::readClipboardFiles().valueOr({}).files;
    }
    void setClipboardText(const std::string& text) override {
        platform::ignoreFailure(platform::putClipboardText(text), kHandOffUnreported);
    }
    std::string clipboardText() override { return platform::readClipboardText().valueOr(""); }

    // The system's chooser waits for the user's choice: shown from a thread of its own, so the
    // window and the page's calls go on meanwhile.
    void chooseApplication(const platform::NativePath& file) override {
        std::thread([file] {
            if (!platform::openWithChooser(file)) platform::ignoreFailure(platform::openDefault(file), kHandOffUnreported);
        }).detach();
    }

private:
    bool makeEnvironment(std::string& why) {
        bool done = false;
        HRESULT result = E_FAIL;
        auto* handler = new ComHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                                       ICoreWebView2Environment*>(
            IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
            [this, &done, &result](HRESULT hr, ICoreWebView2Environment* env) {
                result = hr;
                if (SUCCEEDED(hr)) env_.share(env);
                done = true;
                return S_OK;
            });
        HRESULT started = startWebViewEnvironment(userDataFolder(), handler, why);
        handler->Release();
        if (FAILED(started)) return false;
        if (!pumpUntil(done) || FAILED(result) || !env_) {
            why = "the WebView2 runtime did not start its browser";
            return false;
        }
        return true;
    }

    bool makeController(std::string& why) {
        bool done = false;
        HRESULT result = E_FAIL;
        auto* handler = new ComHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                       ICoreWebView2Controller*>(
            IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
            [this, &done, &result](HRESULT hr, ICoreWebView2Controller* controller) {
                result = hr;
                if (SUCCEEDED(hr)) controller_.share(controller);
                done = true;
                return S_OK;
            });
        HRESULT started = env_->CreateCoreWebView2Controller(window_.hwnd(), handler);
        handler->Release();
        if (FAILED(started) || !pumpUntil(done) || FAILED(result) || !controller_ ||
            FAILED(controller_->get_CoreWebView2(view_.put())) || !view_) {
            why = "the WebView2 runtime could not make the web view";
            return false;
        }
        port_.attach(view_.get());
        return true;
    }

    bool setUpView(std::string& why) {
        ComRef<ICoreWebView2Settings> settings;
        if (FAILED(view_->get_Settings(settings.put())) || !settings) {
            why = "the web view's settings could not be read";
            return false;
        }
        // The page owns the keyboard (F5, Ctrl+F and the rest), its menus and its zoom.
        settings->put_AreDefaultContextMenusEnabled(FALSE);
        settings->put_AreDevToolsEnabled(FALSE);
        settings->put_IsStatusBarEnabled(FALSE);
        settings->put_IsZoomControlEnabled(FALSE);
        settings->put_IsWebMessageEnabled(TRUE);
        ComRef<ICoreWebView2Settings3> settings3;
        if (SUCCEEDED(queryInto(settings.get(), IID_ICoreWebView2Settings3, settings3)) && settings3)
            settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);

        EventRegistrationToken token{};
        auto* onMessage = new ComHandler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                         ICoreWebView2WebMessageReceivedEventArgs*>(
            IID_ICoreWebView2WebMessageReceivedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return received(args); });
        view_->add_WebMessageReceived(onMessage, &token);
        onMessage->Release();

        auto* onResource = new ComHandler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                          ICoreWebView2WebResourceRequestedEventArgs*>(
            IID_ICoreWebView2WebResourceRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return answer(args); });
        view_->add_WebResourceRequested(onResource, &token);
        onResource->Release();
        const std::string base = kPictureBase;
        view_->AddWebResourceRequestedFilter(widen(base.substr(0, base.find('/', 8) + 1) + "*").c_str(),
                                             COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);

        // The view keeps to its one page: no navigation away, no new windows.
        auto* onNavigation = new ComHandler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                            ICoreWebView2NavigationStartingEventArgs*>(
            IID_ICoreWebView2NavigationStartingEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
                LPWSTR uri = nullptr;
                if (FAILED(args->get_Uri(&uri)) || !port_.isPage(takeText(uri))) args->put_Cancel(TRUE);
                return S_OK;
            });
        view_->add_NavigationStarting(onNavigation, &token);
        onNavigation->Release();
        auto* onNewWindow = new ComHandler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                           ICoreWebView2NewWindowRequestedEventArgs*>(
            IID_ICoreWebView2NewWindowRequestedEventHandler,
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                args->put_Handled(TRUE);
                return S_OK;
            });
        view_->add_NewWindowRequested(onNewWindow, &token);
        onNewWindow->Release();
        return true;
    }

    // A message of the page (only the page's own document is ever shown), with the paths of the
    // files it carries when it reports a drop.
    HRESULT received(ICoreWebView2WebMessageReceivedEventArgs* args) {
        LPWSTR text = nullptr;
        if (FAILED(args->TryGetWebMessageAsString(&text))) return S_OK;
        std::string message = takeText(text);
        std::vector<std::string> paths;
        ComRef<ICoreWebView2WebMessageReceivedEventArgs2> args2;
        ComRef<ICoreWebView2ObjectCollectionView> objects;
        if (!message.empty() && message[0] == 'd' &&
            SUCCEEDED(queryInto(args, IID_ICoreWebView2WebMessageReceivedEventArgs2, args2)) &&
            SUCCEEDED(args2->get_AdditionalObjects(objects.put())) && objects) {
            UINT32 count = 0;
            objects->get_Count(&count);
            for (UINT32 i = 0; i < count; ++i) {
                ComRef<IUnknown> object;
                ComRef<ICoreWebView2File> file;
                LPWSTR path = nullptr;
                if (SUCCEEDED(objects->GetValueAtIndex(i, object.put())) &&
                    SUCCEEDED(queryInto(object.get(), IID_ICoreWebView2File, file)) &&
                    SUCCEEDED(file->get_Path(&path)))
                    paths.push_back(takeText(path));
            }
        }
        receive(message, std::move(paths));
        return S_OK;
    }

    // Pictures under the private address; anything else there is not found.
    HRESULT answer(ICoreWebView2WebResourceRequestedEventArgs* args) {
        ComRef<ICoreWebView2WebResourceRequest> request;
        LPWSTR uri = nullptr;
        if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(&uri))) return S_OK;
        auto path = picturePath(takeText(uri));
        PictureAnswer picture = path ? answerPicture(*path) : PictureAnswer{};
        ComRef<ICoreWebView2WebResourceResponse> response;
        if (picture.found) {
            // Streamed from the open file as the view reads it.
            IStream* stream = makeFileStream({std::move(picture.file), picture.size});
            env_->CreateWebResourceResponse(stream, 200, L"OK", headerLines(picture.headers).c_str(), response.put());
            stream->Release();
        } else {
            env_->CreateWebResourceResponse(nullptr, 404, L"Not Found", L"Cache-Control: no-store\r\n",
                                            response.put());
        }
        if (response) args->put_Response(response.get());
        return S_OK;
    }

    UiMessageQueue queue_;
    BorderlessWindow window_;
    WebView2Port port_;
    ComRef<ICoreWebView2Environment> env_;
    ComRef<ICoreWebView2Controller> controller_;
    ComRef<ICoreWebView2> view_;
};

}  // namespace

std::unique_ptr<WebHost> makeWebView2Host(std::string& why) {
    auto host = std::make_unique<WebView2Host>();
    if (!host->start(why)) return nullptr;
    return host;
}
