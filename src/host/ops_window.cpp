#include "host/operations.h"
#include "settings/quick_access.h"
#include "update/version.h"

void initialize(App& app) {
    Config snapshot;
    {
        util::MutexLock lk(app.settings.cfgMu);
        snapshot = app.settings.cfg;
    }
    util::emit(app.signals, util::Signal::ThemeChanged, snapshot.Theme);
    util::emit(app.signals, util::Signal::LanguageChanged, snapshot.Language);
    util::emit(app.signals, util::Signal::ViewModeChanged, snapshot.ViewMode);
    util::emit(app.signals, util::Signal::ShowHiddenChanged, snapshot.ShowHidden);
    util::emit(app.signals, util::Signal::QuickAccessChanged, getQuickAccess(app.settings));
    emitFrequent(app.settings, app.signals);
    util::emit(app.signals, util::Signal::InitFinished);
    if (!app.startNotice.empty()) {
        util::emit(app.signals, util::Signal::ErrorToast, app.startNotice);
        app.startNotice.clear();
    }
    // The window that started this one counts it as waiting until now.
    if (!app.windowMark.empty()) {
        releaseWindowMark(app.windowMark);
        app.windowMark = {};
    }
}

namespace {
DesktopWindow* desktopWindowOf(App& app) { return app.w ? app.w->window() : nullptr; }
}  // namespace

std::string getVersion(App&) { return std::string(kCurrentVersion); }

// app.w is null until runApp has created a host; until then the window commands do nothing.
void winClose(App& app) {
    if (app.w) app.w->destroy();
}

void winMinimize(App& app) {
    if (DesktopWindow* win = desktopWindowOf(app)) win->minimize();
}

void winMaximize(App& app) {
    if (DesktopWindow* win = desktopWindowOf(app)) win->toggleWorkArea();
}

void winDrag(App& app) {
    if (DesktopWindow* win = desktopWindowOf(app)) win->beginMove();
}

void winResize(App& app, std::string edge) {
    if (DesktopWindow* win = desktopWindowOf(app)) win->beginResize(edge);
}
