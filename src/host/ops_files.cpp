#include "host/ops_files.h"

#include "downloads/history.h"
#include "fs/delete.h"
#include "fs/file_jobs.h"
#include "fs/handoffs.h"
#include "fs/item_edits.h"
#include "fs/listing.h"
#include "fs/open_items.h"
#include "fs/paste.h"
#include "fs/path_parts.h"
#include "fs/properties.h"
#include "fs/recycle_bin.h"

namespace {

Relist relistIn(App& app) {
    return [&app](const std::string& folder) { listDirectory(app.settings, app.signals, folder); };
}

// The system clipboard takes native paths; paths without one are left out. An empty list
// empties the clipboard, text included.
void setClipboardFiles(App& app, const std::vector<std::string>& paths) {
    if (!app.w) return;
    std::vector<std::string> native;
    for (const auto& p : paths)
        if (std::string n = nativePath(p); !n.empty()) native.push_back(std::move(n));
    app.w->setClipboardFiles(native, false);
}

}  // namespace

void opOpenFile(App& app, std::string path) { openFile(app.settings, app.signals, path); }
void opShellOpen(App&, std::string path) { shellOpen(path); }
void opRenameFile(App& app, std::string path, std::string newName) {
    renameFile(path, newName, app.signals, relistIn(app));
}
std::string opRenameFileCheck(App& app, std::string path, std::string newName) {
    return renameOutcomeText(renameItem(path, newName, app.signals, relistIn(app)));
}
bool opCreateFolderCheck(App& app, std::string parent, std::string name) {
    return createFolderCheck(parent, name, relistIn(app));
}
bool opCreateFileCheck(App& app, std::string parent, std::string name) {
    return createFileCheck(parent, name, relistIn(app));
}
std::string opReadTextFile(App&, std::string path) { return readTextFile(path); }

int64_t opPasteFiles(App& app, std::string sourcesJson, std::string operation, std::string destination) {
    return pasteFiles(sourcesJson, operation, destination, [&app] { setClipboardFiles(app, {}); }, app.signals);
}

int64_t opPasteFilesResolved(App& app, std::string sourcesJson, std::string operation, std::string destination,
                             std::string decisionsJson) {
    return pasteFilesResolved(sourcesJson, operation, destination, decisionsJson,
                              [&app] { setClipboardFiles(app, {}); }, app.signals);
}

std::string opStartPasteJob(App& app, std::string sourcesJson, std::string operation, std::string destination,
                            std::string decisionsJson) {
    std::string id = startPasteJob(app.fileJobs, app.signals, sourcesJson, operation, destination, decisionsJson);
    // The items are on their way out of their folders: the clipboard lets go of them at once.
    if (!id.empty() && operation == "cut") setClipboardFiles(app, {});
    return id;
}

std::string opStartDeleteJob(App& app, std::string pathsJson, bool permanent) {
    return startDeleteJob(app.fileJobs, app.signals, pathsJson, permanent,
                          [&app](const std::string& path) { removeFromHistory(app.dl, path); });
}

bool opCancelFileJob(App& app, std::string id) { return cancelFileJob(app.fileJobs, id); }
std::string opStartPropertiesJob(App& app, std::string path) { return startPropertiesJob(app.fileJobs, app.signals, path); }

std::string opPasteConflicts(App&, std::string sourcesJson, std::string destination) {
    return pasteConflicts(sourcesJson, destination);
}

int64_t opDeleteFiles(App& app, std::string pathsJson, bool permanent) {
    return deletePaths(pathsJson, permanent, app.signals, relistIn(app),
                       [&app](const std::string& path) { removeFromHistory(app.dl, path); });
}

bool opEmptyRecycleBin(App&) { return emptyRecycleBin(); }
RawJson opListRecycleBin(App&) { return {listRecycleBin()}; }
std::string opRestoreConflicts(App&, std::string idsJson) { return restoreConflicts(idsJson); }
int64_t opRestoreFromRecycleBin(App& app, std::string idsJson, std::string decisionsJson) {
    return restoreFromRecycleBin(idsJson, decisionsJson, app.signals);
}
int64_t opDeleteFromRecycleBin(App&, std::string idsJson) { return deleteFromRecycleBin(idsJson); }
std::string opGetProperties(App&, std::string path) { return getProperties(path); }

void opOpenWith(App& app, std::string path) {
    std::string native = nativePath(path);
    if (app.w && !native.empty()) app.w->chooseApplication(native);
}

void opOpenTerminal(App&, std::string path) { openTerminal(path); }
void opOpenInNewWindow(App& app, std::string path) {
    openInNewWindow(path, app.w ? app.w->secondWindowOptions() : std::vector<std::string>{});
}
void opSetClipboard(App& app, std::vector<std::string> paths) { setClipboardFiles(app, paths); }
std::string opGetClipboardText(App& app) { return app.w ? app.w->clipboardText() : ""; }

void opSetClipboardText(App& app, std::string text) {
    if (app.w && text.find('\0') == std::string::npos) app.w->setClipboardText(text);
}
