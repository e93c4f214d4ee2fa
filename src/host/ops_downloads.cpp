#include "host/ops_downloads.h"

#include "downloads/browser_offer.h"
#include "downloads/jobs.h"
#include "downloads/logins.h"
#include "downloads/queue_control.h"
#include "util/notices.h"
#include "platform/http_client.h"
#include "platform/secret_store.h"

namespace {
// The name the proxy's password is kept under in the system's secret store.
constexpr const char* kProxySecret = "proxy";
}  // namespace

std::string opStartExternalDownloadFast(App& app, std::string url, std::string name, std::string folder) {
    return startExternalDownloadFast(app.dl, app.signals, url, name, folder);
}
std::string opGetFreeDownloadName(App& app, std::string folder, std::string name, std::string url) {
    return getFreeDownloadName(app.dl, folder, name, url);
}
void opGetDownloads(App& app) { emitDownloads(app.dl, app.signals); }
std::string opTakeOfferedDownloads(App& app) { return takeOfferedLinks(app.dl); }
void opCancelDownload(App& app, std::string id) { cancelDownload(app.dl, app.signals, id); }
void opPauseDownload(App& app, std::string id) { pauseDownload(app.dl, app.signals, id); }
void opRetryDownload(App& app, std::string id) { retryDownload(app.dl, app.signals, id); }
void opClearCompletedDownloads(App& app) { clearCompletedDownloads(app.dl, app.signals); }
std::string opDeleteFile(App& app, std::string path) { return deleteFile(app.dl, app.signals, path); }
std::string opDeleteDownload(App& app, std::string id) { return deleteDownload(app.dl, app.signals, id); }
bool opRemoveDownload(App& app, std::string id) { return removeDownload(app.dl, app.signals, id); }

void opSetDownloadSpeedLimit(App& app, int64_t bytesPerSecond) {
    setDownloadSpeedLimit(app.settings, bytesPerSecond);
    applyDownloadSettings(app);
    emitDownloads(app.dl, app.signals);
}
void opSetMaxActiveDownloads(App& app, int64_t n) {
    setMaxActiveDownloads(app.settings, n);
    int64_t active;
    {
        util::MutexLock lk(app.settings.cfgMu);
        active = app.settings.cfg.MaxActiveDownloads;
    }
    setMaxActive(app.dl, app.signals, active);
}
void applyDownloadSettings(App& app) {
    int64_t limit, active;
    http::Proxy proxy;
    {
        util::MutexLock lk(app.settings.cfgMu);
        limit = app.settings.cfg.DownloadSpeedLimit;
        active = app.settings.cfg.MaxActiveDownloads;
        const std::string& mode = app.settings.cfg.ProxyMode;
        proxy.mode = mode == "none"     ? http::Proxy::Mode::none
                     : mode == "manual" ? http::Proxy::Mode::manual
                                        : http::Proxy::Mode::system;
        proxy.socks5 = app.settings.cfg.ProxyType == "socks5";
        proxy.host = app.settings.cfg.ProxyHost;
        proxy.port = static_cast<int>(app.settings.cfg.ProxyPort);
        proxy.user = app.settings.cfg.ProxyUser;
    }
    if (!proxy.user.empty()) proxy.password = platform::readSecret(kProxySecret).valueOr("");
    http::setProxy(proxy);
    app.dl.limit.set(limit);
    util::MutexLock lk(app.dl.dlMu);
    app.dl.maxActive = static_cast<int>(active);
}
bool opSetDownloadProxy(App& app, std::string mode, std::string type, std::string host, int64_t port, std::string user,
                        std::string password) {
    if (!setDownloadProxy(app.settings, mode, type, host, port, user)) return false;
    // The password lives in the system's secret store only. An empty one keeps the one kept.
    bool kept = true;
    if (user.empty())
        platform::ignoreFailure(platform::removeSecret(kProxySecret), "a password never kept has nothing to forget");
    else if (!password.empty())
        kept = platform::storeSecret(kProxySecret, password).ok();
    applyDownloadSettings(app);
    if (!kept) util::tell(app.signals, util::Notice::NoSecretStoreForProxy);
    return kept;
}
bool opProxyPasswordKept(App& app) {
    (void)app;
    return platform::readSecret(kProxySecret).ok();
}
bool opSetDownloadLogin(App& app, std::string id, std::string user, std::string password, bool remember) {
    return setDownloadLogin(app.dl, app.signals, id, Login{user, password}, remember);
}
bool opSetJobSpeedLimit(App& app, std::string id, int64_t bytesPerSecond) {
    return setJobSpeedLimit(app.dl, app.signals, id, bytesPerSecond);
}
bool opMoveDownload(App& app, std::string id, std::string beforeId) {
    return moveDownload(app.dl, app.signals, id, beforeId);
}
bool opStartDownloadNow(App& app, std::string id) { return startDownloadNow(app.dl, app.signals, id); }
void opSetQueueHeld(App& app, bool held) { setQueueHeld(app.dl, app.signals, held); }
bool opIsQueueHeld(App& app) {
    util::MutexLock lk(app.dl.dlMu);
    return app.dl.queueHeld;
}
std::string opStartCheckedDownload(App& app, std::string url, std::string name, std::string folder,
                                   std::string checksum) {
    TypedChecksum c = parseTypedChecksum(checksum);
    if (c.state == TypedChecksum::invalid) {
        util::tell(app.signals, util::Notice::ChecksumNotKnown);
        return "";
    }
    std::vector<ExpectedDigest> expected;
    if (c.state == TypedChecksum::digest) expected.push_back(c.value);
    return startExternalDownloadFast(app.dl, app.signals, url, name, folder, expected);
}
