// Desktop window host: a GTK 3 window filled by a WebKitGTK 4.1 web view. The UI thread is the
// thread that runs the GTK main loop.
// The program's own headers first: X11's headers (gdkx.h) define Status as a macro, which would
// break platform/result.h's Status.
#include "host/gtk/app_chooser.h"
#include "host/gtk/binding_channel.h"
#include "host/gtk/file_clipboard.h"
#include "host/gtk/file_drag.h"
#include "host/gtk/page_csp.h"
#include "host/gtk/page_policy.h"
#include "host/gtk/picture_scheme.h"
#include "host/gtk/ui_queue.h"
#include "host/gtk/window_frame.h"
#include "host/web_host.h"
#include "platform/graphics.h"
#include "platform/random.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <vector>

namespace {

// GTK's clipboard and drag code take paths as plain text.
std::vector<std::string> textsOf(const std::vector<platform::NativePath>& files) {
    std::vector<std::string> texts;
    texts.reserve(files.size());
    for (const auto& f : files) texts.push_back(f.text());
    return texts;
}

class GtkHost : public WebHost {
public:
    GtkHost() : queue_(g_main_context_default()), channel_(queue_, [this] { evaluate(";"); }) {}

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
        refreshScripts();
        gtk_widget_show_all(GTK_WIDGET(window_));
        return true;
    }

    uintptr_t nativeHandle() override {
        if (!window_) return 0;
        GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(window_));
        if (w && GDK_IS_X11_WINDOW(w)) return static_cast<uintptr_t>(gdk_x11_window_get_xid(w));
        return reinterpret_cast<uintptr_t>(window_);
    }

    void bind(const std::string& name, Binding fn) override {
        channel_.bind(name, std::move(fn));
        refreshScripts();
    }

    void addPageLoadScript(const std::string& js) override {
        scripts_.push_back(js);
        refreshScripts();
    }

    void evaluate(const std::string& js) override {
        if (view_)
            webkit_web_view_evaluate_javascript(view_, js.data(), static_cast<gssize>(js.size()), nullptr, nullptr,
                                                nullptr, nullptr, nullptr);
    }

    // The text travels as a function argument: WebKit hands it to the page as a string, with no
    // script source to escape it into and none to parse.
    void emitText(const std::string& name, std::string text) override {
        if (!callWithText("if (window.__emit) window.__emit(name, text);", name, 0, 0, text))
            evaluate(util::namedSignalScript(name, text));
    }

    // From the UI thread a part goes to the web process at once, while the rest is still being
    // written; from any other thread it is queued for the UI thread.
    void sendTextPart(const std::string& name, uint64_t id, std::string part) override {
        if (!g_main_context_is_owner(g_main_context_default())) {
            dispatch([this, name, id, p = std::move(part)]() mutable { sendTextPart(name, id, std::move(p)); });
            return;
        }
        if (!callWithText("if (window.__textPart) window.__textPart(id, text, name);", name, id, 0, part))
            evaluate(util::textPartScript(name, id, part));
    }

    void emitTextEnd(const std::string& name, uint64_t id, size_t count, std::string last) override {
        if (!callWithText("if (window.__textEnd) window.__textEnd(name, id, count, text);", name, id, count, last))
            evaluate(util::textEndScript(name, id, count, last));
    }

    void dispatch(std::function<void()> action) override { queue_.push(std::move(action)); }

    void navigate(const std::string& url) override {
        if (!view_) return;
        policy_.allow(url);
        webkit_web_view_load_uri(view_, url.c_str());
    }

    void setHtml(const std::string& html) override {
        if (!view_) return;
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
    void offerDraggedFiles(const std::vector<platform::NativePath>& files) override { drag_.offer(textsOf(files)); }

    std::string pictureBase() override { return pictureSchemeBase(); }

    std::string preparePage(std::string html) override { return withPagePolicy(std::move(html), platform::randomHex(16)); }

    void chooseApplication(const platform::NativePath& file) override {
        if (window_) showAppChooser(window_, file);
    }

private:
    // Calls the function `body` in the page with the arguments name, id, count and text; the text's
    // bytes are handed over, not copied. False, having done nothing, for text that is no valid
    // UTF-8 without NUL (what a GVariant string must be; JSON text written by the host always is).
    bool callWithText(const char* body, const std::string& name, uint64_t id, size_t count, std::string& text) {
        if (!view_) return true;
        if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) return false;
        auto* owned = new std::string(std::move(text));
        owned->push_back('\0');  // a GVariant string's serialised form ends with its terminator
        GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                                   [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
        GVariantDict args;
        g_variant_dict_init(&args, nullptr);
        g_variant_dict_insert_value(&args, "name", g_variant_new_string(name.c_str()));
        g_variant_dict_insert_value(&args, "id", g_variant_new_double(static_cast<double>(id)));
        g_variant_dict_insert_value(&args, "count", g_variant_new_double(static_cast<double>(count)));
        g_variant_dict_insert_value(&args, "text", g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE));
        g_bytes_unref(bytes);
        // WebKit reads the arguments without taking over their floating reference: held here and
        // let go after the call, or every text sent would stay in memory for good.
        GVariant* arguments = g_variant_ref_sink(g_variant_dict_end(&args));
        webkit_web_view_call_async_javascript_function(view_, body, -1, arguments, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr);
        g_variant_unref(arguments);
        return true;
    }

    // User scripts run in the order added: the binding functions first, then the page-load scripts.
    void refreshScripts() {
        if (!manager_) return;
        webkit_user_content_manager_remove_all_scripts(manager_);
        addUserScript(channel_.transportScript());
        for (const auto& s : scripts_) addUserScript(s);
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
    PagePolicy policy_;
    FileDrag drag_;
    WindowFrame frame_;
    WebKitUserContentManager* manager_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWindow* window_ = nullptr;
    std::vector<std::string> scripts_;
};

}  // namespace

std::unique_ptr<WebHost> makeDesktopHost() {
    if (!gtk_init_check(nullptr, nullptr)) return nullptr;
    return std::make_unique<GtkHost>();
}
