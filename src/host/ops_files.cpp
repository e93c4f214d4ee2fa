#include "host/ops_files.h"

#include "downloads/history.h"
#include "fs/delete.h"
#include "fs/file_part.h"
#include "fs/file_jobs.h"
#include "fs/handoffs.h"
#include "fs/item_edits.h"
#include "fs/listing.h"
#include "fs/open_items.h"
#include "fs/paste.h"
#include "fs/path_parts.h"
#include "fs/properties.h"
#include "fs/recycle_bin.h"
#include "fs/rename_many.h"
#include "host/embedded.h"
#include "platform/paths.h"
#include "util/notices.h"

namespace {

Relist relistIn(App& app) {
    return [&app](const std::string& folder) { listDirectory(app.settings, app.signals, folder); };
}

// The system clipboard takes native paths; paths without one are left out. An empty list
// empties the clipboard, text included.
void setClipboardFiles(App& app, const std::vector<std::string>& paths, bool cut = false) {
    if (!app.w) return;
    std::vector<platform::NativePath> native;
    for (const auto& p : paths)
        if (auto n = platform::toNativePath(p)) native.push_back(*std::move(n));
    app.w->setClipboardFiles(native, cut);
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
std::string opRenameItems(App& app, PathListText paths, PathListText names) {
    if (!paths.paths || !names.paths) return manyRenameText({});
    return manyRenameText(renameItems(*paths.paths, *names.paths, app.signals, relistIn(app)));
}
bool opCreateFolderCheck(App& app, std::string parent, std::string name) {
    return createFolderCheck(parent, name, relistIn(app));
}
bool opCreateFileCheck(App& app, std::string parent, std::string name) {
    return createFileCheck(parent, name, relistIn(app));
}
std::string opReadTextFile(App&, std::string path) { return readTextFile(path); }
std::string opReadPreviewText(App&, std::string path) { return readPreviewText(path); }

std::string opReadFilePart(App&, std::string path, int64_t offset, int64_t length) {
    return readFilePartBase64(path, offset, length);
}

std::string opGetPageLibrary(App&, std::string name) {
    if (name == "pdf") return std::string(embedded::embeddedPdfScript());
    if (name == "pdf-worker") return std::string(embedded::embeddedPdfWorkerScript());
    return "";
}

// Each method below that takes a path list answers one that does not decode as it answers a
// refused request, and touches nothing.
int64_t opPasteFiles(App& app, PathListText sources, PasteOperationText operation, std::string destination) {
    if (!sources.paths || !operation.operation) return 0;
    return pasteFiles(
        *sources.paths, *operation.operation, destination, [&app] { setClipboardFiles(app, {}); }, app.signals);
}

int64_t opPasteFilesResolved(App& app, PathListText sources, PasteOperationText operation, std::string destination,
                             PasteDecisionsText decisions) {
    if (!sources.paths || !operation.operation || !decisions.decisions) return 0;
    return pasteFilesResolved(
        *sources.paths, *operation.operation, destination, *decisions.decisions, [&app] { setClipboardFiles(app, {}); },
        app.signals);
}

std::string opStartPasteJob(App& app, PathListText sources, PasteOperationText operation, std::string destination,
                            PasteDecisionsText decisions) {
    if (!sources.paths || !operation.operation || !decisions.decisions) return "";
    std::string id = startPasteJob(app.fileJobs, app.signals, std::move(*sources.paths), *operation.operation,
                                   destination, std::move(*decisions.decisions));
    // The items are on their way out of their folders: the clipboard lets go of them at once.
    if (!id.empty() && operation.operation == PasteOperation::Cut) setClipboardFiles(app, {});
    return id;
}

std::string opStartDeleteJob(App& app, PathListText paths, bool permanent) {
    if (!paths.paths) return "";
    return startDeleteJob(app.fileJobs, app.signals, std::move(*paths.paths), permanent,
                          [&app](const std::string& path) { removeFromHistory(app.dl, path); });
}

bool opCancelFileJob(App& app, std::string id) { return cancelFileJob(app.fileJobs, id); }
std::string opStartPropertiesJob(App& app, std::string path) { return startPropertiesJob(app.fileJobs, app.signals, path); }

std::string opPasteConflicts(App&, PathListText sources, std::string destination) {
    if (!sources.paths) return "[]";
    return pasteConflicts(*sources.paths, destination);
}

int64_t opDeleteFiles(App& app, PathListText paths, bool permanent) {
    if (!paths.paths) return 0;
    return deletePaths(*paths.paths, permanent, app.signals, relistIn(app),
                       [&app](const std::string& path) { removeFromHistory(app.dl, path); });
}

bool opEmptyRecycleBin(App&) { return emptyRecycleBin(); }
RawJson opListRecycleBin(App&) { return {listRecycleBin()}; }
bool opWatchRecycleBin(App& app) { return watchRecycleBin(app.liveFolder, app.signals); }
std::string opRestoreConflicts(App&, PathListText ids) { return ids.paths ? restoreConflicts(*ids.paths) : "[]"; }
int64_t opRestoreFromRecycleBin(App& app, PathListText ids, RestoreDecisionsText decisions) {
    return ids.paths && decisions.decisions ? restoreFromRecycleBin(*ids.paths, *decisions.decisions, app.signals) : 0;
}
int64_t opDeleteFromRecycleBin(App&, PathListText ids) { return ids.paths ? deleteFromRecycleBin(*ids.paths) : 0; }
std::string opGetProperties(App&, std::string path) { return getProperties(path); }

void opOpenWith(App& app, std::string path) {
    auto native = platform::toNativePath(path);
    if (app.w && native) app.w->chooseApplication(*native);
}

void opOpenTerminal(App& app, std::string path) {
    if (!openTerminal(path)) util::tell(app.signals, util::Notice::NoTerminal);
}
bool opOpenInNewWindow(App& app, std::string path) {
    auto launched = launchWindow(app.windows, path, app.w ? app.w->secondWindowOptions() : std::vector<std::string>{},
                                 app.tempFiles);
    if (launched == WindowLaunch::TooMany) util::tell(app.signals, util::Notice::WindowsStillOpening);
    return launched == WindowLaunch::Started;
}
void opSetClipboard(App& app, std::vector<std::string> paths) { setClipboardFiles(app, paths); }
void opCutToClipboard(App& app, std::vector<std::string> paths) { setClipboardFiles(app, paths, true); }
std::string opGetClipboardText(App& app) { return app.w ? app.w->clipboardText() : ""; }

std::string opOfferDraggedFiles(App& app, PathListText paths) {
    DesktopWindow* win = app.w ? app.w->window() : nullptr;
    if (!win) return "";  // browser mode: no drags with other programs
    std::vector<platform::NativePath> native;
    for (const auto& p : paths.paths.value_or(std::vector<std::string>{}))
        if (auto n = platform::toNativePath(p)) native.push_back(*std::move(n));
    return win->offerDraggedFiles(native);
}

void opSetClipboardText(App& app, std::string text) {
    if (app.w && text.find('\0') == std::string::npos) app.w->setClipboardText(text);
}
