#include "host/ops_downloads.h"

#include "downloads/jobs.h"
#include "downloads/queue_control.h"

std::string opStartExternalDownloadFast(App& app, std::string url, std::string name, std::string folder) {
    return startExternalDownloadFast(app.dl, app.signals, url, name, folder);
}
std::string opGetFreeDownloadName(App& app, std::string folder, std::string name, std::string url) {
    return getFreeDownloadName(app.dl, folder, name, url);
}
void opGetDownloads(App& app) { emitDownloads(app.dl, app.signals); }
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
    {
        util::MutexLock lk(app.settings.cfgMu);
        limit = app.settings.cfg.DownloadSpeedLimit;
        active = app.settings.cfg.MaxActiveDownloads;
    }
    app.dl.limit.set(limit);
    util::MutexLock lk(app.dl.dlMu);
    app.dl.maxActive = static_cast<int>(active);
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
        util::emit(app.signals, util::Signal::ErrorToast, "The checksum is not a SHA-256, SHA-1 or MD5 value");
        return "";
    }
    std::vector<ExpectedDigest> expected;
    if (c.state == TypedChecksum::digest) expected.push_back(c.value);
    return startExternalDownloadFast(app.dl, app.signals, url, name, folder, expected);
}
