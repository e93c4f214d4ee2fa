#pragma once
// Page methods of the download manager.
#include <string>

#include "host/app.h"

std::string opStartExternalDownloadFast(App& app, std::string url, std::string name, std::string folder);
std::string opGetFreeDownloadName(App& app, std::string folder, std::string name, std::string url);
void opGetDownloads(App& app);
void opCancelDownload(App& app, std::string id);
void opPauseDownload(App& app, std::string id);
void opRetryDownload(App& app, std::string id);
void opClearCompletedDownloads(App& app);
std::string opDeleteFile(App& app, std::string path);
std::string opDeleteDownload(App& app, std::string id);
bool opRemoveDownload(App& app, std::string id);
