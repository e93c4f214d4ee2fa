#include "host/operations.h"
#include "platform/shell.h"
#include "settings/default_explorer.h"
#include "settings/quick_access.h"
#include "util/notices.h"

void opSetTheme(App& app, std::string id) { setTheme(app.settings, app.signals, id); }
// Notes are worded in Persian only while every text of the page is: otherwise the page's
// language changes its main texts alone.
void applyNoticeLanguage(App& app) {
    std::string code = "en";
    {
        util::MutexLock lk(app.settings.cfgMu);
        if (app.settings.cfg.WholePageLanguage) code = app.settings.cfg.Language;
    }
    util::setNoticeLanguage(code);
}
void opSetLanguage(App& app, std::string code) {
    setLanguage(app.settings, app.signals, code);
    applyNoticeLanguage(app);
}
void opSetDownloadDrive(App& app, std::string path) { setDownloadDrive(app.settings, path); }
void opSetSort(App& app, std::string field, std::string direction) { setSort(app.settings, field, direction); }
void opSetPreviewEnabled(App& app, bool on) { setPreviewEnabled(app.settings, on); }
void opSetHideExtensions(App& app, bool on) { setHideExtensions(app.settings, on); }
void opSetLimitName(App& app, bool on) { setLimitName(app.settings, on); }
void opSetViewMode(App& app, std::string mode) { setViewMode(app.settings, app.signals, mode); }
void opSetShowHidden(App& app, bool on) { setShowHidden(app.settings, on); }
void opSetOpenAtStart(App& app, std::string choice) { setOpenAtStart(app.settings, choice); }
void opSetLastFolder(App& app, std::string path) { setLastFolder(app.settings, path); }
void opSetShowFrequentFile(App& app, bool on) { setShowFrequentFile(app.settings, on); }
void opSetWholePageLanguage(App& app, bool on) {
    setWholePageLanguage(app.settings, on);
    applyNoticeLanguage(app);
}
void opSetIconSize(App& app, std::string size) { setIconSize(app.settings, size); }
void opSetColumnWidths(App& app, ColumnWidthsText widths) {
    if (widths.json) setColumnWidths(app.settings, *widths.json);
}
void opSetSession(App& app, SessionText session) {
    if (session.json) setSession(app.settings, *session.json);
}
std::string opGetConfig(App& app) { return getConfig(app.settings); }
std::string opGetQuickAccess(App& app) { return getQuickAccess(app.settings); }
void opPinFolder(App& app, std::string path) { pinFolder(app.settings, app.signals, path); }
void opUnpinFolder(App& app, std::string path) { unpinFolder(app.settings, app.signals, path); }
std::string opSetDefaultExplorer(App& app) { return setDefaultExplorer(app.settings, platform::selfExecutable().valueOr({})); }
std::string opUnsetDefaultExplorer(App& app) { return unsetDefaultExplorer(app.settings); }
bool opIsDefaultExplorer(App& app) { return isDefaultExplorer(app.settings); }
