#include "host/ops_downloads.h"

#include "downloads/jobs.h"

void opStartExternalDownloadFast(App& app, std::string url, std::string name, std::string folder) {
    startExternalDownloadFast(app.dl, app.signals, url, name, folder);
}
void opGetDownloads(App& app) { emitDownloads(app.dl, app.signals); }
void opCancelDownload(App& app, std::string id) { cancelDownload(app.dl, app.signals, id); }
void opPauseDownload(App& app, std::string id) { pauseDownload(app.dl, app.signals, id); }
void opRetryDownload(App& app, std::string id) { retryDownload(app.dl, app.signals, id); }
void opClearCompletedDownloads(App& app) { clearCompletedDownloads(app.dl, app.signals); }
std::string opDeleteFile(App& app, std::string path) { return deleteFile(app.dl, app.signals, path); }
