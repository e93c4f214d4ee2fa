#include "host/app.h"

void connectSignals(App& app) {
    app.signals.send = [&app](std::string script) {
        WebHost* w = app.live.load();
        if (!w) return;  // no page yet: dropped
        w->dispatch([w, s = std::move(script)] { w->evaluate(s); });
    };
}
