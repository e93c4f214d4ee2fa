/*
 * Connects the page's update calls to the update service; check and download both receive the
 * updatePageUrl() value.
 */
#include "host/ops_update.h"

#include "update/installer_download.h"
#include "update/update_check.h"
#include "update/update_source.h"

std::string opCheckUpdates(App&) { return updateStatusJson(checkForUpdate(updatePageUrl())); }
void opDownloadUpdate(App& app, std::string url) { downloadUpdate(app.dl, app.signals, url, updatePageUrl()); }
