#include "host/app.h"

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
}
