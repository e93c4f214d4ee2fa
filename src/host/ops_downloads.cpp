#include "host/ops_downloads.h"

#include "downloads/jobs.h"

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
