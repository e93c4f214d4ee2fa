#pragma once
// Page methods for listing folders and finding locations.
#include <string>
#include <vector>

#include "host/app.h"
#include "host/bind.h"

void opListDirectory(App& app, std::string folder);
// Lists the folder shown again off the UI thread; the listing comes as "folder_listed".
void opRelistDirectory(App& app, std::string folder);
bool opWatchFolder(App& app, std::string folder);
bool opWatchOtherFolder(App& app, std::string folder);
std::string opFolderStamp(App& app, std::string folder);
void opListDlDirectory(App& app, std::string folder);
RawJson opListSubfolders(App& app, std::string folder);
std::vector<std::string> opGetDrives(App& app);
std::string opGetSpecialFolder(App& app, std::string key);
std::string opNormalizePath(App& app, std::string path);
std::string opPathKind(App& app, std::string path);
RawJson opGetDriveInfo(App& app, std::string path);
