#include "host/ops_locations.h"

#include "fs/listing.h"
#include "fs/live_folder.h"
#include "fs/locations.h"

void opListDirectory(App& app, std::string folder) {
    noteListed(app.liveFolder, folder, listDirectoryCounted(app.settings, app.signals, folder));
}
void opRelistDirectory(App& app, std::string folder) {
    requestListing(app.relists, app.settings, app.signals, app.liveFolder, folder);
}
// The name index follows the same folder, so that what changes there is found at once.
bool opWatchFolder(App& app, std::string folder) {
    app.index.watch(folder);
    return watchFolder(app.liveFolder, app.signals, folder);
}
void opListDlDirectory(App& app, std::string folder) { listDlDirectory(app.settings, app.signals, folder); }
std::vector<std::string> opGetDrives(App&) { return getDrives(); }
std::string opGetSpecialFolder(App&, std::string key) { return getSpecialFolder(key); }
std::string opNormalizePath(App&, std::string path) { return normalizePath(path); }
std::string opPathKind(App&, std::string path) { return pathKind(path); }
RawJson opGetDriveInfo(App&, std::string path) { return {encodeDriveInfo(getDriveInfo(path))}; }
