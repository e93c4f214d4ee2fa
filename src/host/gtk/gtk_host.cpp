// Desktop window host: a GTK 3 window filled by a WebKitGTK 4.1 web view. The UI thread is the
// thread that runs the GTK main loop.
// The program's own headers first: X11's headers (gdkx.h) define Status as a macro, which would
// break platform/result.h's Status.
#include "host/gtk/app_chooser.h"
#include "host/gtk/binding_channel.h"
#include "host/gtk/file_clipboard.h"
#include "host/gtk/file_drag.h"
#include "host/gtk/first_part_pacing.h"
#include "host/gtk/page_csp.h"
#include "host/gtk/page_policy.h"
#include "host/gtk/picture_scheme.h"
#include "host/gtk/ui_queue.h"
#include "host/gtk/window_frame.h"
#include "host/web_host.h"
#include "platform/graphics.h"
#include "platform/random.h"
#include "util/json.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr size_t kPartsAhead = size_t{8} << 20;
constexpr auto kPartsWait = std::chrono::seconds(1);

// GTK's clipboard and drag code take paths as plain text.
std::vector<std::string> textsOf(const std::vector<platform::NativePath>& files) {
    std::vector<std::string> texts;
    texts.reserve(files.size());
    for (const auto& f : files) texts.push_back(f.text());
    return texts;
}

class GtkHost : public WebHost, private DesktopWindow {
public:
    GtkHost()
        : queue_(g_main_context_default()),
          channel_([this](std::string text, CallOrigin origin) { core().receive(std::move(text), std::move(origin)); },
                   [this] { runScript(";"); }),
          pacing_([this](std::string head,
                         std::shared_ptr<const std::string> body) { send(std::move(head), std::move(body)); },
                  [this] { askFrame(); }) {}

    bool create(const WindowOptions& opts) override {
        // WM_CLASS and the program name come from the application id, to match the desktop entry.
        g_set_prgname(opts.appId.c_str());
        gdk_set_program_class(opts.appId.c_str());
        g_set_application_name(opts.title.c_str());

        WebKitWebContext* context = webkit_web_context_get_default();
        static bool schemeRegistered = false;
        if (!schemeRegistered) {
            registerPictureScheme(context);
            schemeRegistered = true;
        }
        manager_ = webkit_user_content_manager_new();
        if (!manager_ || !channel_.attach(manager_)) return false;
        GObject* view = static_cast<GObject*>(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager_, nullptr));
        if (!view || !WEBKIT_IS_WEB_VIEW(view)) return false;
        view_ = WEBKIT_WEB_VIEW(view);

        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        if (!platform::hasRenderDevice())
            webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        policy_.attach(view_);
        drag_.attach(view_);

        window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_title(window_, opts.title.c_str());
        frame_.setUp(window_, GTK_WIDGET(view_), opts.width, opts.height, opts.minWidth, opts.minHeight);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        g_signal_connect(window_, "destroy", G_CALLBACK(&GtkHost::onDestroyed), this);
        g_signal_connect(window_, "notify::is-active", G_CALLBACK(&GtkHost::onActiveChanged), this);
        gtk_widget_show_all(GTK_WIDGET(window_));
        return true;
    }

    DesktopWindow* window() override { return this; }

    void runScript(const std::string& js) override {
        if (view_)
            webkit_web_view_evaluate_javascript(view_, js.data(), static_cast<gssize>(js.size()), nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
    }

    void post(std::string head, std::shared_ptr<const std::string> body) override {
        pacing_.message(std::move(head), std::move(body));
        noteHeld();
    }

    // A part goes to the web process from the UI thread, so from another thread it is queued. The
    // writing thread then waits while more than kPartsAhead bytes are queued or held: the page
    // takes them no faster, and the host never holds the whole of a large listing. A text whose
    // parts are not taken for kPartsWait is no longer waited for.
    void postPart(uint64_t text, std::string head, std::shared_ptr<const std::string> body) override {
        if (g_main_context_is_owner(g_main_context_default())) return pacePart(text, std::move(head), std::move(body));
        const size_t bytes = head.size() + (body ? body->size() : 0);
        {
            std::lock_guard lk(partsMu_);
            queuedBytes_ += bytes;
        }
        dispatch([this, text, bytes, h = std::move(head), b = std::move(body)]() mutable {
            {
                std::lock_guard lk(partsMu_);
                queuedBytes_ -= bytes;
            }
            pacePart(text, std::move(h), std::move(b));
        });
        std::unique_lock lk(partsMu_);
        if (text == stalledText_) return;
        if (!partsTaken_.wait_for(lk, kPartsWait, [this] { return queuedBytes_ + heldBytes_ <= kPartsAhead; }))
            stalledText_ = text;
    }

    std::string transportAdapter() const override { return BindingChannel::transportAdapter(); }

    void dispatch(std::function<void()> action) override { queue_.push(std::move(action)); }

    // WebKit hands a message to the web process, and shows the frames the page draws, only while
    // the UI loop runs: the work's parts are posted from the queue by this nested loop. The end
    // mark is queued behind everything the work dispatched, so the reply still comes after it.
    void runAside(const std::function<void()>& work) override {
        bool ended = false;  // UI thread
        std::exception_ptr failure;
        std::thread worker;
        try {
            worker = std::thread([&] {
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
                queue_.push([&ended] { ended = true; });
            });
        } catch (const std::system_error&) {
            return work();  // no thread to be had: in place, as before
        }
        while (!ended) g_main_context_iteration(nullptr, TRUE);
        worker.join();
        if (failure) std::rethrow_exception(failure);
    }

    void navigate(const std::string& url) override {
        if (!view_) return;
        refreshScripts();
        policy_.allow(url);
        webkit_web_view_load_uri(view_, url.c_str());
    }

    void setHtml(const std::string& html) override {
        if (!view_) return;
        refreshScripts();
        // A local base, so that the page may show pictures through the local picture scheme.
        policy_.allow("file:///");
        webkit_web_view_load_html(view_, html.c_str(), "file:///");
    }

    void run() override {
        if (window_) gtk_main();
    }

    void destroy() override {
        queue_.push([this] {
            if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
        });
    }

    uintptr_t nativeHandle() override {
        if (!window_) return 0;
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
        if (w && GDK_IS_X11_WINDOW(w)) return static_cast<uintptr_t>(gdk_x11_window_get_xid(w));
        return reinterpret_cast<uintptr_t>(window_);
    }
    void minimize() override { frame_.minimize(); }
    void toggleWorkArea() override { frame_.toggleWorkArea(); }
    void beginMove() override { frame_.beginMove(); }
    void beginResize(const std::string& edge) override { frame_.beginResize(edge); }
    bool setIcon(const platform::NativePath& icon) override { return frame_.setIcon(icon.text()); }

    void setClipboardFiles(const std::vector<platform::NativePath>& files, bool cut) override {
        putClipboardFiles(textsOf(files), cut);
    }
    std::vector<platform::NativePath> clipboardFiles() override {
        std::vector<platform::NativePath> files;
        for (auto& p : takeClipboardFiles()) files.push_back(platform::NativePath::fromSystem(std::move(p)));
        return files;
    }
    void setClipboardText(const std::string& text) override { putClipboardText(text); }
    std::string clipboardText() override { return takeClipboardText(); }

    void onFileDrop(std::function<void(FileDrop)> handler) override { drag_.onDrop(std::move(handler)); }
    std::string offerDraggedFiles(const std::vector<platform::NativePath>& files) override {
        drag_.offer(textsOf(files));
        return "";
    }

    std::string pictureBase() override { return pictureSchemeBase(); }

    std::string preparePage(std::string html) override { return withPagePolicy(std::move(html), platform::randomHex(16)); }

    void chooseApplication(const platform::NativePath& file) override {
        if (window_) showAppChooser(window_, file);
    }

private:
    // The head and body travel as function arguments: WebKit hands them to the page as strings,
    // with no script source to escape them into and none to parse.
    void send(std::string head, std::shared_ptr<const std::string> body) {
        if (!view_) return;
        static const std::string none;
        const std::string& text = body ? *body : none;
        if (!g_utf8_validate_len(text.data(), text.size(), nullptr) ||
            !g_utf8_validate_len(head.data(), head.size(), nullptr)) {
            // No GVariant string: the message goes as script, its texts escaped.
            runScript("window.__hostReceive && window.__hostReceive(" + util::jsonString(head) + "," +
                      util::jsonString(text) + ")");
            return;
        }
        GVariantDict args;
        g_variant_dict_init(&args, nullptr);
        g_variant_dict_insert_value(&args, "head", g_variant_new_string(head.c_str()));
        g_variant_dict_insert_value(&args, "body", sharedString(std::move(body)));
        // WebKit reads the arguments without taking over their floating reference: held here and
        // let go after the call, or every text sent would stay in memory for good.
        GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&args));
        webkit_web_view_call_async_javascript_function(view_,
                                                       "window.__hostReceive && window.__hostReceive(head, body);", -1,
                                                       arguments, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_variant_unref(arguments);
    }

    // The page settles the promise in the task after its next animation frame, once that frame is
    // out; the parts held meanwhile would otherwise keep both processes from showing it. A page
    // that cannot answer (none, a reload) settles it too.
    void askFrame() {
        if (!view_) return pacing_.frameShown();  // noted by the caller
        static const char* kAfterFrame =
            "return new Promise(function (shown) { requestAnimationFrame(function () { setTimeout(shown, 0); }); });";
        webkit_web_view_call_async_javascript_function(
            view_, kAfterFrame, -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer self) {
                JSCValue* value =
                    webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                if (value) g_object_unref(value);
                auto* host = static_cast<GtkHost*>(self);
                host->pacing_.frameShown();
                host->noteHeld();
            },
            this);
    }

    void pacePart(uint64_t text, std::string head, std::shared_ptr<const std::string> body) {
        pacing_.part(text, std::move(head), std::move(body));
        noteHeld();
    }

    void noteHeld() {
        {
            std::lock_guard lk(partsMu_);
            heldBytes_ = pacing_.heldBytes();
        }
        partsTaken_.notify_all();
    }

    // A GVariant string over the text's own bytes, which it keeps alive: a text of many
    // megabytes is handed to WebKit without a copy. The text must be valid UTF-8 without NUL.
    static GVariant* sharedString(std::shared_ptr<const std::string> text) {
        if (!text || text->empty()) return g_variant_new_string("");
        // A GVariant string's serialised form ends with its terminator, which std::string holds.
        auto* owned = new std::shared_ptr<const std::string>(std::move(text));
        GBytes* bytes = g_bytes_new_with_free_func(
            (*owned)->c_str(), (*owned)->size() + 1,
            [](gpointer p) { delete static_cast<std::shared_ptr<const std::string>*>(p); }, owned);
        GVariant* v = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
        g_bytes_unref(bytes);
        return v;
    }

    // User scripts run in the order added: the transport first, then the page-load scripts.
    void refreshScripts() {
        if (!manager_) return;
        webkit_user_content_manager_remove_all_scripts(manager_);
        for (const auto& s : core().pageScripts()) addUserScript(s);
    }

    void addUserScript(const std::string& js) {
        WebKitUserScript* script =
            webkit_user_script_new(js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager_, script);
        webkit_user_script_unref(script);
    }

    static void onDestroyed(GtkWidget*, gpointer self) {
        auto* host = static_cast<GtkHost*>(self);
        host->window_ = nullptr;
        host->view_ = nullptr;
        if (gtk_main_level() > 0) gtk_main_quit();
    }

    // The web view takes the keyboard focus whenever the window becomes active.
    static void onActiveChanged(GtkWindow* window, GParamSpec*, gpointer self) {
        auto* host = static_cast<GtkHost*>(self);
        if (gtk_window_is_active(window) && host->view_) gtk_widget_grab_focus(GTK_WIDGET(host->view_));
    }

    UiQueue queue_;
    BindingChannel channel_;
    FirstPartPacing pacing_;  // UI thread
    std::mutex partsMu_;
    std::condition_variable partsTaken_;
    size_t queuedBytes_ = 0, heldBytes_ = 0;  // parts dispatched but not yet taken; held by pacing_
    uint64_t stalledText_ = 0;
    PagePolicy policy_;
    FileDrag drag_;
    WindowFrame frame_;
    WebKitUserContentManager* manager_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWindow* window_ = nullptr;
};

}  // namespace

std::unique_ptr<WebHost> makeDesktopHost() {
    if (!gtk_init_check(nullptr, nullptr)) return nullptr;
    return std::make_unique<GtkHost>();
}
