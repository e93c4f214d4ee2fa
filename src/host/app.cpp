#include "host/app.h"

#include "platform/paths.h"

void connectSignals(App& app) {
    app.signals.send = [&app](std::string script) {
        WebHost* w = app.live.load();
        if (!w) return;  // no page yet: dropped
        w->dispatch([w, s = std::move(script)] { w->evaluate(s); });
    };
    app.signals.sendText = [&app](std::string_view name, std::string text) {
        WebHost* w = app.live.load();
        if (!w) return;
        w->dispatch([w, n = std::string(name), t = std::move(text)]() mutable { w->emitText(n, std::move(t)); });
    };
    app.signals.sendPart = [&app](std::string_view name, uint64_t id, std::string part) {
        if (WebHost* w = app.live.load()) w->sendTextPart(std::string(name), id, std::move(part));
    };
    app.signals.endParts = [&app](std::string_view name, uint64_t id, size_t count, std::string last) {
        WebHost* w = app.live.load();
        if (!w) return;
        w->dispatch([w, n = std::string(name), id, count, t = std::move(last)]() mutable {
            w->emitTextEnd(n, id, count, std::move(t));
        });
    };
    // A drop from another program becomes a signal with the paths in the page's form.
    if (DesktopWindow* win = app.w ? app.w->window() : nullptr) win->onFileDrop([&app](FileDrop drop) {
        std::vector<std::string> paths;
        for (const auto& p : drop.nativePaths)
            if (std::string w = platform::toWindows(p); !w.empty()) paths.push_back(w);
        if (paths.empty()) return;
        util::emit(app.signals, util::Signal::FilesDropped, paths, std::string(drop.move ? "cut" : "copy"), drop.x,
                   drop.y);
    });
}
