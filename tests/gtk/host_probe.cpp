// Drives the desktop host (makeDesktopHost) with a test page for the GTK tests.
//   host_probe selftest PAGE     runs every check of PAGE, prints one line per check, exits 0 when all pass
//   host_probe interactive PAGE  opens PAGE, prints "ready", then obeys commands read from standard input:
//       eval JS | clip-set-files copy|cut PATH<TAB>PATH... | clip-get-files | clip-set-text TEXT |
//       clip-get-text (answers the text as a JSON string) | quit
//   host_probe app FOLDER         the program's own page showing FOLDER, obeying the same commands
//       (the page answers through window.b_probe_say)
#include <gdk/gdkx.h>
// Xlib defines Status as a macro; the download job record (via host/app.h) has a field of that name.
#undef Status
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/app.h"
#include "host/embedded.h"
#include "host/methods.h"
#include "host/startup.h"
#include "platform/env.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/atomic_file.h"
#include "util/json_read.h"

namespace {

// Shared with the bindings and the GLib callbacks below, which capture nothing of it and pass no
// user data, so they reach the window and the signals through this object.
App app;
// Stays 2 unless b_probe_done or the quit command sets it, so a run that ends through the end of
// standard input does not count as a pass.
int exitCode = 2;

// A missing argument or one that is not a string gives "", so the bindings that use this need no
// check of their own.
std::string arg(const util::Json& args, size_t i) {
    return i < args.size() && args[i].is_string() ? args[i].get<std::string>() : "";
}

// The flush by std::endl matters: whoever drives the probe through a pipe waits for each line
// before going on.
void say(const std::string& line) {
    std::cout << line << std::endl;
}

GdkWindow* probeWindow() {
    return gdk_x11_window_lookup_for_display(gdk_display_get_default(), static_cast<Window>(app.w->window()->nativeHandle()));
}

// Outer rectangle on the root window, and whether the window manager calls it maximised.
std::string geometryJson() {
    GdkWindow* w = probeWindow();
    if (!w) return "null";
    GdkRectangle r;
    // Frame extents include the window manager's title bar and borders, which the window's own
    // size leaves out.
    gdk_window_get_frame_extents(w, &r);
    bool maximized = gdk_window_get_state(w) & GDK_WINDOW_STATE_MAXIMIZED;
    return "{\"rect\":[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + "],\"maximized\":" + (maximized ? "true" : "false") + "}";
}

// The window manager's work area (_NET_WORKAREA of the first desktop), read from the root window.
std::string workAreaJson() {
    GdkAtom type;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    // The 16 asks for four 32-bit items in bytes, but GDK hands format 32 data back as an array of
    // long. On a 64-bit system the returned length is therefore 32, which is why the check below
    // multiplies by sizeof(long).
    if (!gdk_property_get(gdk_get_default_root_window(), gdk_atom_intern_static_string("_NET_WORKAREA"),
                          gdk_atom_intern_static_string("CARDINAL"), 0, 16, FALSE, &type, &format, &length, &data) ||
        format != 32 || length < static_cast<gint>(4 * sizeof(long))) {
        g_free(data);
        return "null";
    }
    auto* v = reinterpret_cast<long*>(data);
    std::string s = "[" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
                    std::to_string(v[3]) + "]";
    g_free(data);
    return s;
}

// Holding a listing: once armed, the thread that writes the next "directory_listing" text waits
// after its first part until the page has that part (it sets the document's title), at most
// kHoldWait. A listing written on the UI thread keeps the page from getting anything before the
// end, so the wait runs out there.
constexpr auto kHoldWait = std::chrono::seconds(20);
constexpr const char* kFirstPartTitle = "first part arrived";
struct ListingHold {
    std::mutex mu;
    std::condition_variable cv;
    bool armed = false, pageHasPart = false, heldUntilSeen = false;
} hold;

void holdListingsAfterTheirFirstPart() {
    auto pass = app.signals.sendPart;
    app.signals.sendPart = [pass](std::string_view name, uint64_t id, std::string part) {
        pass(name, id, std::move(part));
        std::unique_lock lk(hold.mu);
        if (!hold.armed || name != util::signalName(util::Signal::DirectoryListing)) return;
        hold.armed = false;
        hold.heldUntilSeen = hold.cv.wait_for(lk, kHoldWait, [] { return hold.pageHasPart; });
    };
    GtkWidget* window = nullptr;
    gdk_window_get_user_data(probeWindow(), reinterpret_cast<gpointer*>(&window));
    GtkWidget* view = window && GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (!view) return;
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](GObject* v, GParamSpec*, gpointer) {
                         gchar* title = nullptr;
                         g_object_get(v, "title", &title, nullptr);
                         bool seen = title && std::string(title) == kFirstPartTitle;
                         g_free(title);
                         if (!seen) return;
                         std::lock_guard lk(hold.mu);
                         hold.pageHasPart = true;
                         hold.cv.notify_all();
                     }),
                     nullptr);
}

void bindProbe(WebHost& w) {
    w.bind("b_probe_hold_listing", [](const std::string&) {
        std::lock_guard lk(hold.mu);
        hold.armed = true;
        hold.pageHasPart = hold.heldUntilSeen = false;
        return std::string("null");
    });
    w.bind("b_probe_listing_held", [](const std::string&) {
        std::lock_guard lk(hold.mu);
        return std::string(hold.heldUntilSeen ? "true" : "false");
    });
    w.bind("b_probe_echo", [](const std::string& a) {
        util::Json args = util::parseJson(a);
        return "{\"count\":" + std::to_string(args.size()) + ",\"args\":" + a + "}";
    });
    w.bind("b_probe_fail", [](const std::string&) -> std::string { throw BindError("refused on purpose"); });
    w.bind("b_probe_emit_then_return", [](const std::string& a) {
        util::Json args = util::parseJson(a);
        int round = args.at(0).get<int>(), n = args.at(1).get<int>();
        for (int k = 0; k < n; ++k) util::emit(app.signals, util::Signal::ThemeChanged, std::to_string(round) + ":" + std::to_string(k));
        return util::jsonString("result " + std::to_string(round));
    });
    // A text signal, and two texts in parts (one written on another thread, as a listing is, one
    // on the UI thread), all with text that must arrive as it is; the page checks them at the result.
    w.bind("b_probe_texts", [](const std::string&) {
        const std::string odd = "\xC3\xA9 \"q\" \\ \n</script>\xF0\x9F\x98\x80";
        util::emitText(app.signals, util::Signal::DirectoryListing, "[" + odd + "]");
        auto write = [&odd](const std::string& tag) {
            util::TextInParts parts(app.signals, util::Signal::FolderListed);
            parts.add(tag + "1:" + odd);
            parts.add(tag + "2:" + odd);
            parts.end(tag + "3:" + odd);
        };
        std::thread(write, "a").join();
        write("b");
        return std::string("\"sent\"");
    });
    w.bind("b_probe_burst", [](const std::string& a) {
        int n = util::parseJson(a).at(0).get<int>();
        for (const char* tag : {"a", "b"}) {
            std::thread([n, tag = std::string(tag)] {
                for (int i = 0; i < n; ++i) util::emit(app.signals, util::Signal::LanguageChanged, tag + ":" + std::to_string(i));
                util::emit(app.signals, util::Signal::InitFinished);
            }).detach();
        }
        return std::string("null");
    });
    w.bind("b_probe_geometry", [](const std::string&) { return geometryJson(); });
    w.bind("b_probe_workarea", [](const std::string&) { return workAreaJson(); });
    w.bind("b_probe_move", [](const std::string& a) {
        util::Json args = util::parseJson(a);
        if (GdkWindow* win = probeWindow()) gdk_window_move(win, args.at(0).get<int>(), args.at(1).get<int>());
        return std::string("null");
    });
    w.bind("b_probe_report", [](const std::string& a) {
        util::Json args = util::parseJson(a);
        bool ok = args.size() > 1 && args[1].is_boolean() && args[1].get<bool>();
        say(std::string(ok ? "ok - " : "not ok - ") + arg(args, 0) + (ok ? "" : "  [" + arg(args, 2) + "]"));
        return std::string("null");
    });
    w.bind("b_probe_done", [](const std::string& a) {
        util::Json args = util::parseJson(a);
        exitCode = !args.empty() && args[0].is_boolean() && args[0].get<bool>() ? 0 : 1;
        app.w->destroy();
        return std::string("null");
    });
    w.bind("b_probe_say", [](const std::string& a) {
        say(arg(util::parseJson(a), 0));
        return std::string("null");
    });
}

// A folder whose listing comes in several parts (a part is 1 MiB of text).
constexpr int kManyEntries = 24000;
std::string manyFolder(const std::string& dir) {
    std::string many = dir + "/many";
    mkdir(many.c_str(), 0700);
    for (int i = 0; i < kManyEntries; ++i) {
        std::string name = many + "/a file with a fairly long name, number " + std::to_string(i) + ".txt";
        if (FILE* f = std::fopen(name.c_str(), "w")) std::fclose(f);
    }
    return many;
}

// Fixture files for the picture checks, named in Windows form for the page.
// A fixture file the probe cannot write ends the run: every check after it would fail for that.
void writeFixture(const std::string& path, const std::string& bytes) {
    if (platform::writeFileAtomic(platform::NativePath::fromSystem(path), bytes)) return;
    std::cerr << "cannot write the fixture " << path << std::endl;
    std::exit(2);
}

std::string fixtureScript(const std::string& dir) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2);
    gdk_pixbuf_fill(pixbuf, 0xff8000ff);
    std::string picture = dir + "/picture.png", odd = dir + "/odd name #1 %41 é&?.png";
    gdk_pixbuf_save(pixbuf, picture.c_str(), "png", nullptr, nullptr);
    gdk_pixbuf_save(pixbuf, odd.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    std::string fifo = dir + "/pipe.png";
    mkfifo(fifo.c_str(), 0600);
    std::string other = dir + "/other.html";
    writeFixture(other, "<script>window.b_probe_report('the page stayed', false, 'navigated away')</script>");
    util::Json f = {{"picture", platform::toWindows(picture)},
                    {"oddPicture", platform::toWindows(odd)},
                    {"folder", platform::toWindows(dir)},
                    {"missing", platform::toWindows(dir + "/none.png")},
                    {"device", platform::toWindows("/dev/zero")},
                    {"fifo", platform::toWindows(fifo)},
                    {"otherPage", platform::fileUrl(platform::NativePath::fromSystem(other))},
                    {"manyFolder", platform::toWindows(manyFolder(dir))},
                    {"manyCount", kManyEntries}};
    return "window.__fixture = " + f.dump() + ";";
}

// Empty fields between tabs are kept but an empty last one is dropped: "a<TAB><TAB>b" gives "a",
// "", "b", while "a<TAB>" gives just "a" and an empty string gives nothing.
std::vector<std::string> splitTabs(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t tab; (tab = s.find('\t', start)) != std::string::npos; start = tab + 1) out.push_back(s.substr(start, tab - start));
    if (start < s.size()) out.push_back(s.substr(start));
    return out;
}

void obey(const std::string& line) {
    auto space = line.find(' ');
    std::string cmd = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (cmd == "eval") {
        app.w->evaluate(rest);
        say("done");
    } else if (cmd == "clip-set-files") {
        auto sp = rest.find(' ');
        std::vector<platform::NativePath> files;
        for (auto& p : splitTabs(rest.substr(sp + 1))) files.push_back(platform::NativePath::fromSystem(std::move(p)));
        app.w->setClipboardFiles(files, rest.substr(0, sp) == "cut");
        say("done");
    } else if (cmd == "clip-get-files") {
        std::string out = "files";
        for (const auto& p : app.w->clipboardFiles()) out += "\t" + p.text();
        say(out);
    } else if (cmd == "clip-set-text") {
        app.w->setClipboardText(rest);
        say("done");
    } else if (cmd == "clip-get-text") {
        say("text " + util::jsonString(app.w->clipboardText()));
    } else if (cmd == "quit") {
        exitCode = 0;
        app.w->destroy();
    } else {
        say("unknown command");
    }
}

// Called by the main loop when standard input has data or is closed. At the end of input or on an
// error it destroys the window and removes the watch, so the probe ends with its driver.
gboolean onInput(GIOChannel* channel, GIOCondition, gpointer) {
    gchar* line = nullptr;
    gsize len = 0, end = 0;
    GIOStatus status = g_io_channel_read_line(channel, &line, &len, &end, nullptr);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        g_free(line);
        app.w->destroy();
        return G_SOURCE_REMOVE;
    }
    // `end` is the position of the line terminator, so the command arrives without its newline.
    if (line) obey(std::string(line, end));
    g_free(line);
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: host_probe selftest|interactive PAGE\n");
        return 2;
    }
    std::string mode = argv[1];
    const bool appPage = mode == "app";
    std::string page;
    if (appPage) {
        page = std::string(embedded::embeddedPage());
    } else if (auto file = platform::readWholeFile(platform::NativePath::fromSystem(argv[2]), int64_t{64} << 20)) {
        page = *file;
    } else {
        return 2;
    }

    app.w = makeDesktopHost();
    if (!app.w) return 3;
    WindowOptions wo;
    wo.title = "host probe";
    wo.appId = "OskeliHostProbe";
    if (!app.w->create(wo)) return 3;
    app.live.store(app.w.get());
    connectSignals(app);
    bindAll(app);
    bindProbe(*app.w);
    holdListingsAfterTheirFirstPart();

    // A blank in the folder name: the page's file URL is passed unescaped, as start-up does.
    std::string tmpl = (platform::tempDir() / "oskeli probe XXXXXX").text();
    std::string dir = mkdtemp(tmpl.data()) ? tmpl : "";
    if (dir.empty()) return 2;
    app.w->addPageLoadScript("window.__order = ['first:' + typeof window.b_probe_echo];");
    app.w->addPageLoadScript(bridgeScript());
    app.w->addPageLoadScript("window.__order.push('bridge:' + typeof window.backend);");
    app.w->addPageLoadScript("window.__order.push('fourth'); window.__probeMode = " + util::jsonString(mode) + ";" +
                             "window.__localFileBase = " + util::jsonString(app.w->pictureBase()) + ";" +
                             fixtureScript(dir));
    if (appPage) {
        app.w->addPageLoadScript(pendingArgsScript({argv[2]}));
        app.w->addPageLoadScript("window.__localFileBase = " + util::jsonString(app.w->pictureBase()) + ";");
    }
    std::string pagePath = dir + "/probe.html";
    writeFixture(pagePath, app.w->preparePage(page));
    app.w->navigate(platform::fileUrl(platform::NativePath::fromSystem(pagePath)));

    if (mode == "interactive" || appPage) {
        GIOChannel* in = g_io_channel_unix_new(STDIN_FILENO);
        g_io_add_watch(in, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &onInput, nullptr);
    }
    // Bounded: a probe that hangs ends on its own.
    g_timeout_add_seconds(240, [](gpointer) -> gboolean {
        say("not ok - the probe finished in time");
        platform::quickExit(4);
    }, nullptr);

    app.w->run();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    platform::quickExit(exitCode);
}
