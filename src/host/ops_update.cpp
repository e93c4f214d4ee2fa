#include "host/ops_update.h"

#include "downloads/jobs.h"
#include "update/installer_download.h"
#include "update/update_check.h"
#include "update/update_source.h"

std::string opCheckUpdates(App&) { return updateStatusJson(checkForUpdate(updatePageUrl())); }
void opDownloadUpdate(App& app, std::string url) {
    downloadUpdate(app.signals, url, updatePageUrl(), [&app](const std::string& u, const std::string& name,
                                                             const std::string& folder) {
        startExternalDownloadFast(app.dl, app.signals, u, name, folder);
    });
}
