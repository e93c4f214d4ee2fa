// Selection: the single selection, select mode with its set of paths, Shift ranges, the long
// press, the page-wide click handler, the page's own file clipboard, paste and delete. It lives on
// the data (paths, indices into the listing shown): a large folder has only its visible part drawn.
// State: selectedFilePath, selectMode and selectedFiles, shiftAnchor, clipboard, pasteBusy.
// Others call itemClick, the select and clear functions, copy/cut/paste, deleteSelected, parseList,
// extractHere ("Extract here", asking first about items in the way).
"use strict";

const LONG_PRESS_MS = 800;

let selectedFilePath = null;
let selectMode = false;
let selectedFiles = [];              // paths in the order added
let selectedLookup = new Set();      // the same paths, for lookups while drawing
let selectionBytes = null;           // { listing, bytes }: what the selected files hold in that listing
let shiftAnchor = null;
let clipboard = { files: [], operation: null };
let renamedSelection = null;         // { from, to }: the selected item is being renamed
let setIsAllShown = false;           // the set was made by Ctrl+A and not changed since

const longPress = { timer: null, fired: false };

function inSelectSet(path) { return selectedLookup.has(path); }

// `bytes`, when known, is what the files among `paths` hold in the listing shown.
function setSelectSet(paths, bytes) {
  setIsAllShown = false;
  selectedFiles = paths;
  selectedLookup = new Set(paths);
  selectionBytes = bytes === undefined ? null : { listing: shownListing, bytes: bytes };
}

function toggleInSelectSet(path) {
  setIsAllShown = false;
  const had = selectedLookup.has(path);
  if (had) {
    selectedLookup.delete(path);
    selectedFiles.splice(selectedFiles.indexOf(path), 1);
  } else {
    selectedLookup.add(path);
    selectedFiles.push(path);
  }
  if (selectionBytes === null) return;
  const bytes = bytesAtPath(path);
  if (selectionBytes.listing === shownListing) selectionBytes.bytes += had ? -bytes : bytes;
  else selectionBytes = null;
}

// What the files of select mode's set hold, counted again only when the set was replaced or the
// listing shown changed since: a click in a large selection does not go through every entry.
function selectedFileBytes() {
  if (selectionBytes === null || selectionBytes.listing !== shownListing) {
    let bytes = 0;
    findShownPaths(selectedLookup, function (i) { bytes += fileBytesAtIndex(i); });
    selectionBytes = { listing: shownListing, bytes: bytes };
  }
  return selectionBytes.bytes;
}

// The paths from index `from` to `to` (not included) for select mode's set, with their bytes.
function selectIndexRange(from, to) {
  const paths = shownPaths(from, to);
  let bytes = 0;
  for (let i = from; i < from + paths.length; i++) bytes += fileBytesAtIndex(i);
  setSelectSet(paths, bytes);
}

function showButton(id, on) { $(id).style.display = on ? "" : "none"; }

function updateSelectUI() {
  refreshEntryMarks();
  showButton("cancel-select-btn", selectMode);
  showButton("copy-btn", selectMode);
  showButton("cut-btn", selectMode);
  showButton("paste-btn", selectMode && clipboard.files.length > 0);
  showButton("rename-btn", !selectMode);
  updateStatusBar();
}

function enterSelectMode(path) {
  if (selectMode) return;
  selectMode = true;
  setSelectSet(path ? [path] : []);
  updateSelectUI();
}

// Select mode holding exactly `paths`.
function selectPaths(paths) {
  selectMode = true;
  setSelectSet(paths);
  updateSelectUI();
}

// The range Shift extends starts at `index` unless one is set within the list.
function anchorRangeAt(index) {
  if (shiftAnchor === null || shiftAnchor >= entryCount()) shiftAnchor = index;
}

// The item being renamed stays selected under its new name (null: the rename failed).
function followRenamedSelection(change) { renamedSelection = change; }

function exitSelectMode() {
  shiftAnchor = null;
  if (!selectMode) return;
  selectMode = false;
  setSelectSet([]);
  updateSelectUI();
}

function selectAllShown() {
  selectMode = true;
  selectIndexRange(0, entryCount());
  setIsAllShown = true;
  updateSelectUI();
}

function setSingleSelection(path) {
  renamedSelection = null;
  selectedFilePath = path;
  refreshEntryMarks();
}

function clearSelection() {
  setSingleSelection(null);
  updateStatusBar();
}

// Actions apply only to entries of the folder shown: a selected path that is not among them
// (the view moved on, the item was renamed or removed) is ignored.
function shownOnly(paths) {
  if (paths.length === 0) return [];
  const shown = new Set();
  findShownPaths(paths, function (i, path) { shown.add(path); });
  return paths.filter(function (p) { return shown.has(p); });
}

function shownSelection() {
  return selectedFilePath !== null && shownEntry(selectedFilePath) ? selectedFilePath : null;
}

// A drive root ("C:\", "E:") or a share's root ("\\server\share") is never offered for deleting,
// renaming or cutting.
function isDriveRoot(path) { return /^([A-Za-z]:|\\\\[^\\]+\\[^\\]+)[\\/]*$/.test(String(path)); }

// The view moved elsewhere (another folder, Back/Forward, the downloads view): nothing selected
// before is in view any more.
function endSelection() {
  hideContextMenu();   // its entries name an item of the view left behind
  exitSelectMode();
  setRenameTarget(null);
  setSingleSelection(null);
  updateStatusBar();
}

// A new listing drops selected paths it does not hold; select mode ends when none is left. A
// selected item that was just renamed stays selected under its new name.
function pruneSelection() {
  if (selectedFilePath !== null && !shownEntry(selectedFilePath)) {
    const follow = renamedSelection;
    selectedFilePath = follow && follow.from === selectedFilePath && shownEntry(follow.to) ? follow.to : null;
    renamedSelection = null;
  }
  followRenamedSet();
  if (!selectMode || selectedFiles.length === 0) return;
  const kept = shownOnly(selectedFiles);
  if (kept.length === selectedFiles.length) return;
  if (kept.length === 0) exitSelectMode();
  else setSelectSet(kept);
}

// Select mode with exactly the entries from the anchor to `index`, both included, in display
// order; the anchor stays.
function selectRangeTo(index) {
  selectMode = true;
  const lo = Math.min(shiftAnchor, index), hi = Math.max(shiftAnchor, index);
  selectIndexRange(lo, hi + 1);
  updateSelectUI();
}

// The folder was listed again with entries added or removed: the Shift anchor stays on its
// entry, whose path was `anchorPath` in the listing before.
function followShiftAnchor(anchorPath) {
  if (shiftAnchor === null || anchorPath === undefined) return;
  const at = indexOfPath(anchorPath);
  shiftAnchor = at >= 0 ? at : null;
}

function itemClick(event, entry, index) {
  if (viewIs("downloads")) return;
  if (event.ctrlKey || event.metaKey) {
    shiftAnchor = index;
    // The item selected before is the first of the set: Ctrl adds to what is selected.
    if (!selectMode) {
      const before = shownSelection();
      selectMode = true;
      setSelectSet(before !== null ? [before] : []);
    }
    toggleInSelectSet(entry.path);
    if (selectedFiles.length === 0) exitSelectMode();
    else updateSelectUI();
    return;
  }
  // A range starts at the anchor, else at the item selected (by a right-click, say).
  if (event.shiftKey && shiftAnchor === null && !selectMode && shownSelection() !== null) {
    const at = indexOfPath(shownSelection());
    if (at >= 0) shiftAnchor = at;
  }
  if (event.shiftKey && shiftAnchor !== null) {
    selectRangeTo(index);
    return;
  }
  shiftAnchor = index;
  if (selectMode) return;
  setSingleSelection(entry.path);
  if (previewEnabled) showPreview(entry.path);
  updateStatusBar();
}

function pickOnly(path) {
  exitSelectMode();
  setSingleSelection(path);
  if (previewEnabled) showPreview(path);
  updateStatusBar();
}

// Runs after the clicked element's own handlers (it listens on the document).
function pageClick(e) {
  const hit = e.target.closest ? entryAt(e.target) : null;
  const inList = !!(e.target.closest && e.target.closest("#file-list"));
  if (selectMode) {
    if (!hit || !inList) { exitSelectMode(); return; }
    if (e.ctrlKey || e.metaKey || e.shiftKey) return;
    if (longPress.fired) { longPress.fired = false; return; }
    // After Ctrl+A a plain click picks that one item, as it does outside select mode.
    if (setIsAllShown) { pickOnly(hit.entry.path); return; }
    toggleInSelectSet(hit.entry.path);
    updateSelectUI();
    return;
  }
  if (inList && !hit && !e.target.closest(".details-header")) clearSelection();
}

function cancelLongPress() {
  if (longPress.timer !== null) { clearTimeout(longPress.timer); longPress.timer = null; }
}

function startLongPress(e) {
  longPress.fired = false;
  if (e.button !== 0 || viewIs("downloads")) return;
  const hit = entryAt(e.target);
  if (!hit) return;
  cancelLongPress();
  const path = hit.entry.path;
  longPress.timer = setTimeout(function () {
    longPress.timer = null;
    if (selectMode) return;
    enterSelectMode(path);
    longPress.fired = true;
  }, LONG_PRESS_MS);
}

// ---- the page's file clipboard ----

function placeOnClipboard(paths, operation) {
  clipboard = { files: paths.slice(), operation: operation };
  // Marked as a cut where the host can, so that a paste in another program moves the items.
  if (backend && operation === "cut" && backend.cut_to_clipboard) backend.cut_to_clipboard(paths.slice());
  else if (backend) backend.set_clipboard(paths.slice());
  showToast(t(operation === "copy" ? "copySuccess" : "cutSuccess").replace("{count}", paths.length));
}

// What the status bar counts: select mode's set, else the single selection.
function countedSelection() {
  if (selectMode) return shownOnly(selectedFiles);
  const single = shownSelection();
  return single !== null ? [single] : [];
}

function clipSelected(operation) {
  let paths = countedSelection();
  if (operation === "cut") paths = paths.filter(function (p) { return !isDriveRoot(p); });
  if (paths.length === 0) { showToast(t("noFiles")); return; }
  placeOnClipboard(paths, operation);
  updateSelectUI();
}

function copySelected() { clipSelected("copy"); }
function cutSelected() { clipSelected("cut"); }

// Set while the host is asked about conflicts (not while the user is being asked).
let pasteBusy = false;

// A paste's calls are under way (no other paste starts meanwhile).
function setPasteBusy(on) { pasteBusy = on; }

function parseList(text) {
  try {
    const v = JSON.parse(text);
    return Array.isArray(v) ? v : [];
  } catch (e) {
    return [];
  }
}

// Asks the host which items of `paths` would meet a taken name in `destination`, asks the user
// about each, and only then starts the paste job ("copy" or "cut"), carrying the answers; then
// calls onStarted. Cancel writes nothing. Paste and drag and drop both come here.
function pasteInto(paths, operation, destination, onStarted) {
  if (paths.length === 0 || !backend || pasteBusy || conflictOpen()) return;
  if (pasteFromArchive(paths, destination, onStarted)) return;
  const sources = JSON.stringify(paths);
  hideContextMenu();
  pasteBusy = true;
  backend.paste_conflicts(sources, destination, function (text) {
    pasteBusy = false;
    askPasteConflicts(parseList(text), function (decisions) {
      if (!decisions) return;
      // The job runs in the background; its toast comes when it ends.
      startPasteJob(sources, operation, destination, decisions, function (result) {
        if (!result) showToast(t("pasteSuccess").replace("{count}", 0));
        else if (result.placedAs.length > 0 && result.placedAs.length === result.placedFrom.length) {
          pushUndo({ kind: operation === "cut" ? "move" : "copy", from: result.placedFrom, to: result.placedAs });
        }
        refresh();
        if (result && pathKey(destination) === pathKey(currentPath)) revealWhenListed(result.placedAs);
      });
      onStarted();
    });
  });
}

function pasteFiles() {
  const operation = clipboard.operation;
  pasteInto(clipboard.files, operation, currentPath, function () {
    if (operation === "cut") clipboard.files = [];
    updateSelectUI();
    exitSelectMode();
    hideContextMenu();
  });
}

function deleteSelected(permanent) {
  if (refusedInArchive()) return;
  const paths = countedSelection().filter(function (p) { return !isDriveRoot(p); });
  if (paths.length === 0) return;
  openDeleteConfirmModal(paths, permanent);
}

// "Extract here": the items that would meet existing ones get the paste's question first;
// Cancel extracts nothing.
function extractHere(archive) { extractInto(archive, ""); }

// `leftOut`: entries of an extracted archive that were not made (devices, pipes).
function onArchiveDone(ok, destination, leftOut) {
  if (Number(leftOut) > 0) showToast(t("extractLeftOut").replace("{n}", Number(leftOut)));
  if (ok === true) refresh();
}

function wireSelection() {
  document.addEventListener("click", pageClick);
  const fl = $("file-list");
  fl.addEventListener("mousedown", startLongPress);
  document.addEventListener("mouseup", cancelLongPress);
  document.addEventListener("mousemove", cancelLongPress, { passive: true });
  $("cancel-select-btn").addEventListener("click", exitSelectMode);
  $("copy-btn").addEventListener("click", copySelected);
  $("cut-btn").addEventListener("click", cutSelected);
  $("paste-btn").addEventListener("click", pasteFiles);
  $("rename-btn").addEventListener("click", showRenameModal);
}
