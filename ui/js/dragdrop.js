// Dragging entries within the page onto a folder entry, a sidebar place or a breadcrumb segment.
// Within one drive the items move, across drives they are copied (Ctrl copies, Shift moves),
// through the same conflict questions and paste job as a paste.
// Files from other programs: the desktop window's host reads their paths and sends files_dropped
// (the page itself sees only that files are dragged); browser mode refuses them. A drag out of
// the desktop window carries the entries' file list, offered by the host (the WebView2 window's
// host runs that drag itself).
// State: dragSources, dropHighlight. Others call dropRefused; startup.js calls wireDragDrop and
// connects onFilesDropped.
"use strict";

const DRAG_TYPE = "application/x-oskeli-entries";
let dragSources = null;      // the paths being dragged from this page, while a drag is under way
let dropHighlight = null;    // the element marked as the drop target

// The entries a drag from `path` carries: the whole select-mode set when the entry is in it,
// else the entry alone.
function draggedPaths(path) {
  if (selectMode && inSelectSet(path)) {
    const paths = shownOnly(selectedFiles);
    if (paths.length > 0) return paths;
  }
  return [path];
}

// The drop target under `el`: { el, path } for a folder entry, a sidebar place or a breadcrumb
// segment; null elsewhere.
function dropTargetAt(el) {
  if (!el || !el.closest) return null;
  const hit = entryAt(el);
  if (hit && el.closest("#file-list")) {
    return hit.entry && hit.entry.is_dir ? { el: el.closest(".file-item, .details-row"), path: hit.entry.path } : null;
  }
  const pin = el.closest("#sidebar .qa-item");
  if (pin) return { el: pin, path: pin.getAttribute("data-path") };
  const special = el.closest("#sidebar .special-item");
  if (special) {
    const path = specialFolderPaths[special.getAttribute("data-path")];
    return path ? { el: special, path: path } : null;
  }
  if (el.closest("#other-pane")) {
    const folder = otherPaneFolder();
    return folder ? { el: $("other-pane"), path: folder } : null;
  }
  const tab = el.closest("#tab-strip .tab");
  if (tab) {
    const folder = tabFolder(tab);
    return folder ? { el: tab, path: folder } : null;
  }
  const seg = el.closest("#breadcrumb .crumb-seg");
  if (seg && !viewIs("search")) return { el: seg, path: seg.getAttribute("data-target") };
  return null;
}

function driveOf(path) {
  const m = /^([A-Za-z]):/.exec(String(path));
  return m ? m[1].toLowerCase() : "";
}

// "copy" or "cut" for dropping `sources` into `target`, by Explorer's rules.
function dropOperation(event, sources, target) {
  if (event.ctrlKey) return "copy";
  if (event.shiftKey) return "cut";
  const drive = driveOf(target);
  return sources.every(function (p) { return driveOf(p) === drive; }) ? "cut" : "copy";
}

// A folder is never dropped onto itself or into one of its own sub-folders.
function dropRefused(sources, target) {
  return sources.some(function (p) { return containment(p, target) >= 0; });
}

// Moving items into the folder they already are in changes nothing.
function dropChangesNothing(sources, target, operation) {
  return operation === "cut" && sources.every(function (p) {
    const parent = parentPath(p);
    return parent !== null && pathKey(parent) === pathKey(target);
  });
}

function setDropHighlight(el) {
  if (dropHighlight === el) return;
  if (dropHighlight) dropHighlight.classList.remove("drop-target");
  dropHighlight = el;
  if (el) el.classList.add("drop-target");
}

// A drag of files from another program (or from the desktop window's own drag out and back).
function carriesFiles(event) {
  const types = event.dataTransfer ? Array.from(event.dataTransfer.types || []) : [];
  return types.indexOf("Files") >= 0 && types.indexOf(DRAG_TYPE) < 0;
}

// The desktop window shows the page from a file; browser mode over http cannot learn the paths
// of dropped files nor hand files to other programs.
function inDesktopWindow() {
  return location.protocol === "file:";
}

// The folder shown, when it takes dropped files: not the Recycle Bin, downloads or search views.
function folderShownForDrop() {
  if (viewIs("trash") || viewIs("downloads") || viewIs("search") || !currentPath) return null;
  return currentPath;
}

// Where files dropped at `el` go: the folder entry, place or breadcrumb under it, else the
// folder shown.
function fileDropTarget(el) {
  const target = dropTargetAt(el);
  if (target && !viewIs("trash") && !viewIs("downloads")) return target;
  const shown = folderShownForDrop();
  return shown ? { el: null, path: shown } : null;
}

function carriesEntries(event) {
  const types = event.dataTransfer ? Array.from(event.dataTransfer.types || []) : [];
  return types.indexOf(DRAG_TYPE) >= 0;
}

// The sources a drop carries: the drag of this page, else what its data names.
function droppedSources(event) {
  if (dragSources) return dragSources;
  try {
    const v = JSON.parse(event.dataTransfer.getData(DRAG_TYPE));
    return Array.isArray(v) ? v.filter(function (p) { return typeof p === "string"; }) : [];
  } catch (e) {
    return [];
  }
}

function onDragStart(e) {
  // A job dragged to another place in the queue is the downloads view's own drag.
  if (viewIs("downloads") && carriesJobRow(e)) return;
  const hit = entryAt(e.target);
  if (!hit || !hit.entry || viewIs("downloads") || viewIs("trash")) { e.preventDefault(); return; }
  cancelLongPress();
  hideContextMenu();
  dragSources = draggedPaths(hit.entry.path);
  e.dataTransfer.setData(DRAG_TYPE, JSON.stringify(dragSources));
  e.dataTransfer.effectAllowed = "copyMove";
  if (inDesktopWindow() && backend && hostRunsFileDrags()) {
    e.preventDefault();
    dragOutThroughHost(dragSources);
    dragSources = null;
    return;
  }
  if (inDesktopWindow() && backend) {
    // WebKit offers a file list to other programs only when the drag holds a URL; the host
    // replaces it with the entries' own file URIs.
    e.dataTransfer.setData("text/uri-list", "file:///");
    backend.offer_dragged_files(JSON.stringify(dragSources));
  }
}

// Files from other programs: accepted where they could go, never left to the web view (which
// would open the file in place of the page).
function onFilesDragOver(e) {
  e.preventDefault();
  const target = inDesktopWindow() ? fileDropTarget(e.target) : null;
  e.dataTransfer.dropEffect = !target ? "none" : e.shiftKey ? "move" : "copy";
  setDropHighlight(target ? target.el : null);
}

function onDragOver(e) {
  if (carriesFiles(e)) { onFilesDragOver(e); return; }
  if (!carriesEntries(e)) return;
  const target = dropTargetAt(e.target);
  const sources = dragSources || [];
  if (!target || (sources.length > 0 && dropRefused(sources, target.path))) {
    setDropHighlight(null);
    return;
  }
  e.preventDefault();
  e.dataTransfer.dropEffect = dropOperation(e, sources, target.path) === "copy" ? "copy" : "move";
  setDropHighlight(target.el);
}

function onDragLeave(e) {
  if (dropHighlight && !dropHighlight.contains(e.relatedTarget)) setDropHighlight(null);
}

function onDrop(e) {
  if (carriesFiles(e)) { e.preventDefault(); setDropHighlight(null); return; }
  if (!carriesEntries(e)) return;
  const sources = droppedSources(e);
  dragSources = null;
  if (dropEntriesAt(e.target, sources, e)) e.preventDefault();
}

// Drops the page's own entries onto the target under `el`, the operation chosen by the keys of
// `keys` (ctrlKey, shiftKey); false when nothing there takes them.
function dropEntriesAt(el, sources, keys) {
  const target = dropTargetAt(el);
  setDropHighlight(null);
  if (!target || sources.length === 0) return false;
  if (dropRefused(sources, target.path)) {
    showToast(t("dropRefused"));
    return true;
  }
  const operation = dropOperation(keys, sources, target.path);
  if (dropChangesNothing(sources, target.path, operation)) return true;
  pasteInto(sources, operation, target.path, function () { exitSelectMode(); });
  return true;
}

// The WebView2 window cannot give the page's drag a file list for other programs: the page
// leaves the drag of its entries to the host, which runs it with the system and answers how it
// ended. Let go over this window, the entries are dropped where the pointer was, as the page's
// own drag drops them.
function hostRunsFileDrags() {
  return !!(window.chrome && window.chrome.webview);
}

function dragOutThroughHost(sources) {
  Promise.resolve(backend.offer_dragged_files(JSON.stringify(sources))).then(function (answer) {
    let end = null;
    try { end = JSON.parse(answer); } catch (err) { return; }
    if (!end || end.ended !== "here") return;
    // The host gives the point in the window's pixels, the page works in CSS pixels.
    const scale = window.devicePixelRatio || 1;
    const el = document.elementFromPoint(Number(end.x) / scale, Number(end.y) / scale);
    dropEntriesAt(el, sources, { ctrlKey: !!end.ctrl, shiftKey: !!end.shift });
  });
}

// The host's files_dropped: `paths` dropped at (x, y) of the page, "copy" or "cut" (Shift held).
function onFilesDropped(paths, operation, x, y) {
  setDropHighlight(null);
  const sources = Array.isArray(paths) ? paths.filter(function (p) { return typeof p === "string"; }) : [];
  const target = fileDropTarget(document.elementFromPoint(Number(x) || 0, Number(y) || 0));
  if (!target || sources.length === 0) return;
  if (dropRefused(sources, target.path)) { showToast(t("dropRefused")); return; }
  const op = operation === "cut" ? "cut" : "copy";
  if (dropChangesNothing(sources, target.path, op)) return;
  pasteInto(sources, op, target.path, function () {});
}

function onDragEnd() {
  dragSources = null;
  setDropHighlight(null);
}

function wireDragDrop() {
  $("file-list").addEventListener("dragstart", onDragStart);
  document.addEventListener("dragover", onDragOver);
  document.addEventListener("dragleave", onDragLeave);
  document.addEventListener("drop", onDrop);
  document.addEventListener("dragend", onDragEnd);
}
