#include "settings/default_explorer.h"

#include "platform/default_handler.h"

namespace {

void rememberRegistration(Settings& s, bool on) {
    {
        util::MutexLock lk(s.cfgMu);
        s.cfg.DefaultExplorer = on;
    }
    saveConfig(s);
}

}  // namespace

std::string setDefaultExplorer(Settings& s, const platform::NativePath& exe) {
    if (exe.empty()) return "error: cannot resolve executable path";
    std::string failure = platform::setFolderHandler(exe);
    if (!failure.empty()) return "error: " + failure;
    rememberRegistration(s, true);
    return "ok";
}

std::string unsetDefaultExplorer(Settings& s) {
    platform::resetFolderHandler();
    rememberRegistration(s, false);
    return "ok";
}

bool isDefaultExplorer(Settings& s) {
    util::MutexLock lk(s.cfgMu);
    return s.cfg.DefaultExplorer;
}
