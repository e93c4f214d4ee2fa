#pragma once
// Page methods for working with files: open, rename, create, read, paste, delete, properties,
// hand-offs to other programs and the clipboard.
#include <cstdint>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/bind.h"
#include "host/wire_values.h"

void opOpenFile(App& app, std::string path);
void opShellOpen(App& app, std::string path);
void opRenameFile(App& app, std::string path, std::string newName);
std::string opRenameFileCheck(App& app, std::string path, std::string newName);
std::string opRenameItems(App& app, PathListText paths, PathListText names);
bool opCreateFolderCheck(App& app, std::string parent, std::string name);
bool opCreateFileCheck(App& app, std::string parent, std::string name);
std::string opReadTextFile(App& app, std::string path);
std::string opReadPreviewText(App& app, std::string path);
// The text of a library the page loads when it first needs it ("pdf", "pdf-worker"); "" for other names.
std::string opGetPageLibrary(App& app, std::string name);
std::string opReadFilePart(App& app, std::string path, int64_t offset, int64_t length);
int64_t opPasteFiles(App& app, PathListText sources, PasteOperationText operation, std::string destination);
int64_t opPasteFilesResolved(App& app, PathListText sources, PasteOperationText operation, std::string destination,
                             PasteDecisionsText decisions);
std::string opStartPasteJob(App& app, PathListText sources, PasteOperationText operation, std::string destination,
                            PasteDecisionsText decisions);
std::string opStartDeleteJob(App& app, PathListText paths, bool permanent);
bool opCancelFileJob(App& app, std::string id);
std::string opStartPropertiesJob(App& app, std::string path);
std::string opPasteConflicts(App& app, PathListText sources, std::string destination);
int64_t opDeleteFiles(App& app, PathListText paths, bool permanent);
bool opEmptyRecycleBin(App& app);
RawJson opListRecycleBin(App& app);
bool opWatchRecycleBin(App& app);
std::string opRestoreConflicts(App& app, PathListText ids);
int64_t opRestoreFromRecycleBin(App& app, PathListText ids, RestoreDecisionsText decisions);
int64_t opDeleteFromRecycleBin(App& app, PathListText ids);
std::string opGetProperties(App& app, std::string path);
void opOpenWith(App& app, std::string path);
// The files a drag the page starts carries to other programs (desktop window); "" or, where the
// host runs the drag itself (WebView2), how it ended.
std::string opOfferDraggedFiles(App& app, PathListText paths);
void opOpenTerminal(App& app, std::string path);
// Starts a second window on the folder; false, with a toast, while several started ones still
// wait for their page (window_launches.h), and false when it could not be started.
bool opOpenInNewWindow(App& app, std::string path);
void opSetClipboard(App& app, std::vector<std::string> paths);
// As set_clipboard, marked as a cut: a paste in another program moves the items.
void opCutToClipboard(App& app, std::vector<std::string> paths);
std::string opGetClipboardText(App& app);
void opSetClipboardText(App& app, std::string text);
