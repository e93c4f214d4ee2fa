#include "host/ops_locations.h"

#include "fs/folder_stamp.h"
#include "fs/listing.h"
#include "fs/live_folder.h"
#include "fs/locations.h"

// A large folder takes a few hundred milliseconds to list: written aside, so that its first
// part is drawn while the rest is written.
void opListDirectory(App& app, std::string folder) {
    size_t count = 0;
    auto list = [&] { count = listDirectoryCounted(app.settings, app.signals, folder); };
    if (app.w) app.w->runAside(list);
    else
        list();
    noteListed(app.liveFolder, folder, count);
}
void opRelistDirectory(App& app, std::string folder) {
    requestListing(app.relists, app.settings, app.signals, app.liveFolder, folder);
}
// The name index follows the same folder, so that what changes there is found at once.
bool opWatchFolder(App& app, std::string folder) {
    app.index.watch(folder);
    return watchFolder(app.liveFolder, app.signals, folder);
}
// Split view's other pane follows its folder too, through a watch of its own; its changes come
// as folder_changed of that folder, as the shown one's do.
bool opWatchOtherFolder(App& app, std::string folder) { return watchFolder(app.otherFolder, app.signals, folder); }
std::string opFolderStamp(App&, std::string folder) { return folderStampText(folder); }
void opListDlDirectory(App& app, std::string folder) { listDlDirectory(app.settings, app.signals, folder); }
RawJson opListSubfolders(App& app, std::string folder) { return {subfoldersText(app.settings, folder)}; }
std::vector<std::string> opGetDrives(App&) { return getDrives(); }
std::string opGetSpecialFolder(App&, std::string key) { return getSpecialFolder(key); }
std::string opNormalizePath(App&, std::string path) { return normalizePath(path); }
std::string opPathKind(App&, std::string path) { return pathKind(path); }
RawJson opGetDriveInfo(App&, std::string path) { return {encodeDriveInfo(getDriveInfo(path))}; }
