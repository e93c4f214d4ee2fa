#pragma once
// Page methods of the download manager.
#include <cstdint>
#include <string>

#include "host/app.h"

std::string opStartExternalDownloadFast(App& app, std::string url, std::string name, std::string folder);
std::string opGetFreeDownloadName(App& app, std::string folder, std::string name, std::string url);
void opGetDownloads(App& app);
std::string opTakeOfferedDownloads(App& app);
// The proxy downloads go through; its password goes to the system's secret store.
bool opSetDownloadProxy(App& app, std::string mode, std::string type, std::string host, int64_t port, std::string user,
                        std::string password);
bool opProxyPasswordKept(App& app);
bool opSetDownloadLogin(App& app, std::string id, std::string user, std::string password, bool remember);
void opCancelDownload(App& app, std::string id);
void opPauseDownload(App& app, std::string id);
void opRetryDownload(App& app, std::string id);
void opClearCompletedDownloads(App& app);
std::string opDeleteFile(App& app, std::string path);
std::string opDeleteDownload(App& app, std::string id);
bool opRemoveDownload(App& app, std::string id);
// The speed limit of all downloads together and the number that run at once: saved in the
// settings and applied to the download manager at once.
void opSetDownloadSpeedLimit(App& app, int64_t bytesPerSecond);
void opSetMaxActiveDownloads(App& app, int64_t n);
// Gives the download manager the settings it runs by (at start).
void applyDownloadSettings(App& app);
bool opSetJobSpeedLimit(App& app, std::string id, int64_t bytesPerSecond);
bool opMoveDownload(App& app, std::string id, std::string beforeId);
bool opStartDownloadNow(App& app, std::string id);
void opSetQueueHeld(App& app, bool held);
bool opIsQueueHeld(App& app);
// Adds a download whose finished file must match `checksum` (see parseTypedChecksum; "" for
// none); one that is no checksum adds nothing and says so in an error toast. Answers as
// start_external_download_fast.
std::string opStartCheckedDownload(App& app, std::string url, std::string name, std::string folder,
                                   std::string checksum);
