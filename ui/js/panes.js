// Split view (F3, or the toolbar's split button): two panes side by side, each with its own tabs,
// history, selection and view. The active pane is the live file view; the other pane shows its
// active tab's folder as drawn when it was left (its entries, its tab strip, its path) and takes
// the file view back on a click. Entries dragged onto it, or sent with "Copy to other pane" /
// "Move to other pane" in the menus, go into its folder with the usual paste and conflict prompt (no keys of their own, so none of
// Explorer's is taken). F6 moves between the panes. The host watches the other pane's folder as
// well (watch_other_folder): when it changes, the pane's held entries are listed again and drawn.
// State: splitOn, activePane (0: left, 1: right), otherSet (the other pane's tabs), the folder
// watched for it.
// Others call otherPaneFolder, otherPaneChanged, otherPaneListed, paneMenuEntries, handlePaneKey,
// splitSessionPart and restoreSplit; startup.js calls wirePanes.
"use strict";

let splitOn = false;
let activePane = 0;
let otherSet = null;        // the other pane's tab set (tabs.js's takeTabSet form)
const OTHER_PANE_ENTRIES = 300;   // entries the other pane draws
let otherWatched = "";      // the folder the host watches for the other pane ("" none)


function otherView() { return otherSet ? otherSet.tabs[otherSet.activeTab].view : null; }

// The folder the other pane shows, or null (split view off, or it shows no folder).
function otherPaneFolder() {
  const v = otherView();
  return splitOn && v && (v.kind === "folder" || v.kind === "search") ? v.path : null;
}

// The other pane's watch follows the folder it shows.
function watchOtherPane() {
  const v = otherView();
  const folder = splitOn && v && v.kind === "folder" ? v.path : "";
  if (folder === otherWatched || !backend || typeof backend.watch_other_folder !== "function") return;
  otherWatched = folder;
  backend.watch_other_folder(folder);
}

// folder_changed of the other pane's folder: it is listed again (its stamp first, as the shown
// folder's is, so that the listing is never newer than the stamp it is kept with).
function otherPaneChanged(path) {
  const v = otherView();
  if (!splitOn || !v || v.kind !== "folder" || v.path !== path || path !== otherWatched) return;
  v.stamp = "";
  Promise.resolve(backend.folder_stamp(path)).then(function (stamp) {
    if (otherView() === v && typeof stamp === "string") v.stamp = stamp;
  }, function () {});
  backend.relist_directory(path);
}

// A listing the host made off its UI thread (folder_listed): the other pane's, when it shows that folder.
function otherPaneListed(folder, entries) {
  const v = otherView();
  if (!splitOn || !v || v.kind !== "folder" || v.path !== folder) return;
  v.listing = entries;
  drawOtherPane();
}

function toggleSplit() {
  splitOn = !splitOn;
  // The second pane opens on the same folder, with a history of its own.
  if (splitOn) {
    const view = shownView();
    otherSet = newTabSet([Object.assign(view, { kind: view.kind === "downloads" ? "downloads" : "folder", back: [view.path], forward: [] })], 0);
  }
  else { otherSet = null; activePane = 0; }
  layoutPanes();
  saveSession();
}

// The other pane takes the file view; this one keeps its tabs as they are now.
function switchPane() {
  if (!splitOn) return;
  const leaving = takeTabSet();
  showTabSet(otherSet);
  otherSet = leaving;
  activePane = 1 - activePane;
  layoutPanes();
  saveSession();
}

function drawOtherPane() {
  const pane = $("other-pane");
  const v = otherView();
  if (!v) { pane.textContent = ""; return; }
  const strip = otherSet.tabs.map(function (tab, i) {
    const view = i === otherSet.activeTab ? v : tab.view;
    return '<span class="tab' + (i === otherSet.activeTab ? " active" : "") + '"><span class="tab-label">' + escapeHtml(tabLabel(view)) + "</span></span>";
  }).join("");
  const rows = v.kind === "downloads" ? "" : heldEntries(v.listing, OTHER_PANE_ENTRIES).map(function (e) {
    return '<div class="other-row"><span class="other-icon">' + (e.is_dir ? "📁" : "📄") + '</span><span class="other-name">' + escapeHtml(e.name) + "</span></div>";
  }).join("");
  pane.innerHTML = '<div class="other-strip">' + strip + '</div><div class="other-path" title="' + attr(v.path) + '">' +
    escapeHtml(v.kind === "downloads" ? tabLabel(v) : v.path) + '</div><div class="other-list">' + rows + "</div>";
}

function layoutPanes() {
  const pane = $("other-pane");
  pane.hidden = !splitOn;
  document.body.classList.toggle("split", splitOn);
  $("file-area").classList.toggle("active-pane", splitOn);
  // The live file view sits where its pane is: on the left for the first pane.
  $("file-area").style.order = splitOn && activePane === 1 ? "3" : "";
  pane.style.order = splitOn && activePane === 1 ? "2" : "3";
  $("split-btn").setAttribute("aria-pressed", splitOn ? "true" : "false");
  if (splitOn) drawOtherPane();
  watchOtherPane();
}

// What the session keeps of split view: the side of the live pane and the other pane's tabs.
function splitSessionPart() {
  if (!splitOn) return null;
  return Object.assign({ pane: activePane }, storableTabSet(otherSet));
}

// Start-up: split view as the last run left it. The other pane's folders are checked when it
// takes the file view, as any hidden tab's are.
function restoreSplit(part) {
  const views = part && typeof part === "object" ? storedViews(part) : [];
  if (views.length === 0) return;
  splitOn = true;
  activePane = part.pane === 1 ? 1 : 0;
  otherSet = newTabSet(views, Number(part.active));
  layoutPanes();
}

// "Copy to other pane" and "Move to other pane" for the entries a menu acts on.
function paneMenuEntries(paths) {
  const folder = otherPaneFolder();
  if (!folder || paths.length === 0) return [];
  return [
    { label: t("copyToOtherPane"), action: function () { pasteInto(paths, "copy", folder, function () {}); } },
    { label: t("moveToOtherPane"), action: function () { pasteInto(paths, "cut", folder, function () {}); } },
  ];
}

// F3 turns split view on and off; F6 moves between the panes.
function handlePaneKey(e) {
  if (e.ctrlKey || e.altKey || e.metaKey || e.shiftKey || anyModalOpen()) return false;
  if (e.key === "F3") { e.preventDefault(); toggleSplit(); return true; }
  if (e.key === "F6" && splitOn) { e.preventDefault(); switchPane(); $("file-list").focus({ preventScroll: true }); return true; }
  return false;
}

function wirePanes() {
  $("split-btn").addEventListener("click", toggleSplit);
  $("other-pane").addEventListener("click", switchPane);
}
