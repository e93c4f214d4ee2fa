#pragma once
// Page methods of the download manager.
#include <string>

#include "host/app.h"

void opStartExternalDownloadFast(App& app, std::string url, std::string name, std::string folder);
void opGetDownloads(App& app);
void opCancelDownload(App& app, std::string id);
void opPauseDownload(App& app, std::string id);
void opRetryDownload(App& app, std::string id);
void opClearCompletedDownloads(App& app);
std::string opDeleteFile(App& app, std::string path);
