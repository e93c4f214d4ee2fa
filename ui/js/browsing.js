// Browsing: history, parent folder, breadcrumb, address editor, sidebar, drive picker,
// status bar, volume figures and the hero banner.
// State: currentPath, the back and forward stacks, drives and currentDrive, quick access, the
// watched folder. Others call navigateTo/Back/Forward/Up, refresh, listCurrent, parentPath,
// pathKey, renderCrumbs, updateStatusBar and plural; startup.js connects folder_changed here.
"use strict";

let currentPath = "";
let historyStack = [];
let forwardStack = [];
let drives = ["C:\\"];
let currentDrive = "C:\\";
let quickAccess = [];

// The folder the host watches for changes: the one the file view lists.
let watchedPath = null;
function setWatchedPath(path) { watchedPath = path; }
function setDrives(list) { drives = list; }
function setCurrentDrive(drive) { currentDrive = drive; }

// The change stamp the shown folder had when it was last listed (backend.folder_stamp; "" when
// unknown). It is taken before the listing is asked for, so a change made after it always moves
// it: a tab shown again lists its folder again only when its stamp moved meanwhile.
let listedStamp = { path: null, stamp: "" };

function takeListedStamp(path) {
  listedStamp = { path: path, stamp: "" };
  if (typeof backend.folder_stamp !== "function") return;
  const taken = listedStamp;
  Promise.resolve(backend.folder_stamp(path)).then(function (stamp) {
    if (listedStamp === taken && typeof stamp === "string") taken.stamp = stamp;
  }, function () {});
}

function watchShownFolder(path) {
  if (path !== watchedPath) {
    watchedPath = path;
    backend.watch_folder(path);
  }
}

function listCurrent(path) {
  if (insideArchive(path)) { listArchivePlace(path); noteFolderShown(path); return; }
  watchShownFolder(path);
  takeListedStamp(path);
  backend.list_directory(path);
  noteFolderShown(path);
}

// The folder shown changed on disk: list it again, keeping the selection (by path) and the
// scroll position. Search results, the downloads view and the Recycle Bin stay as they are.
// The host lists it off its UI thread (folder_listed) where it can, so that a folder growing by
// thousands of entries during a paste does not hold up every other call.
function onFolderChanged(path) {
  otherPaneChanged(path);
  if (path === RECYCLE_BIN_FOLDER) { if (viewIs("trash")) onRecycleBinChanged(); return; }
  if (!backend || path !== currentPath || viewIs("downloads") || viewIs("trash") || viewIs("search")) return;
  if (typeof window.b_relist_directory === "function") {
    takeListedStamp(path);
    backend.relist_directory(path);
    return;
  }
  fv.keepScroll = true;
  listCurrent(currentPath);
}

// A listing asked for by onFolderChanged, {"folder", "entries"}: drawn only while that folder is
// still the one shown.
function onFolderListed(json) {
  let listed;
  try { listed = JSON.parse(json); } catch (e) { return; }
  if (listed && Array.isArray(listed.entries)) otherPaneListed(listed.folder, listed.entries);
  if (!listed || listed.folder !== currentPath || !Array.isArray(listed.entries)) return;
  if (viewIs("downloads") || viewIs("trash") || viewIs("search")) return;
  fv.keepScroll = true;
  renderEntries(listed.entries);
}

// A new folder is shown: the preview of an entry of the old one goes, and the sidebar marks the
// place that holds the new one.
function leftForAnotherFolder() {
  clearPreview();
  syncSidebarHighlight();
}

function navigateTo(path) {
  if (!backend || viewIs("downloads")) return;
  if (viewIs("trash")) closeRecycleBin();
  exitSearch();
  endSelection();
  stopPreviewAudio();
  currentPath = path;
  historyStack.push(path);
  forwardStack = [];
  // The listing is asked for first: the host answers in order, and the sidebar's and the status
  // bar's lookups need not come before the folder.
  listCurrent(path);
  leftForAnotherFolder();
  updateNavButtons();
  updateDriveInfo();
}

function navigateBack() {
  if (!backend || viewIs("downloads") || selectMode) return;
  if (viewIs("trash")) { closeRecycleBin(); listCurrent(currentPath); return; }
  exitSearch();
  if (historyStack.length <= 1) return;
  endSelection();
  forwardStack.push(historyStack.pop());
  currentPath = historyStack[historyStack.length - 1];
  listCurrent(currentPath);
  leftForAnotherFolder();
  updateNavButtons();
  updateDriveInfo();
}

function navigateForward() {
  if (!backend || viewIs("downloads") || selectMode) return;
  exitSearch();
  if (forwardStack.length === 0) return;
  endSelection();
  currentPath = forwardStack.pop();
  historyStack.push(currentPath);
  listCurrent(currentPath);
  leftForAnotherFolder();
  updateNavButtons();
  updateDriveInfo();
}

// What a tab keeps of browsing while another tab is shown: its folder and its history.
function browsingState() {
  const stamp = listedStamp.path === currentPath ? listedStamp.stamp : "";
  return { path: currentPath, back: historyStack.slice(), forward: forwardStack.slice(), stamp: stamp };
}

// Shows a tab's folder with its own history: `listing`, the entries it showed, is drawn at once.
// The folder is listed again behind it only when it changed while hidden: its stamp is asked for
// once the watch is on it (a change after that is announced), and a stamp equal to the one the
// listing was taken with keeps the held entries.
function showBrowsingState(state, listing, scrollTop) {
  exitSearch();
  endSelection();
  stopPreviewAudio();
  currentPath = state.path;
  historyStack = state.back.length ? state.back.slice() : [state.path];
  forwardStack = state.forward.slice();
  if (state.kind === "search" && listing && state.query) {
    // A search tab's results: shown as they were, without searching again.
    watchShownFolder(currentPath);
    showHeldSearch(state, listing, scrollTop);
  } else if (listing && state.stamp && !insideArchive(state.path)) {
    showHeldListing(listing, scrollTop);
    relistIfChanged(state.path, state.stamp);
  } else {
    if (listing) showHeldListing(listing, scrollTop);
    fv.keepScroll = Boolean(listing);
    listCurrent(currentPath);
  }
  leftForAnotherFolder();
  updateNavButtons();
  updateDriveInfo();
}

let stampCheck = 0;   // the newest check; an older answer finds another folder shown

function relistIfChanged(path, stamp) {
  watchShownFolder(path);
  noteFolderShown(path);
  listedStamp = { path: path, stamp: stamp };
  const check = ++stampCheck;
  const held = listedStamp;
  Promise.resolve(backend.folder_stamp(path)).then(function (now) { return now; }, function () { return ""; }).then(function (now) {
    // A tab of the Recycle Bin shows the bin by now, and its folder is listed when it is left.
    if (check !== stampCheck || listedStamp !== held || currentPath !== path || !viewIs("folder")) return;
    if (now === "" || now !== stamp) { fv.keepScroll = true; listCurrent(path); }
  });
}

function updateNavButtons() {
  $("back-btn").disabled = historyStack.length <= 1;
  $("forward-btn").disabled = forwardStack.length === 0;
}

function isBareDrive(p) { return /^[A-Za-z]:$/.test(p); }

// The "\\server\share" a network path starts with, or null: the root of such a path.
function shareRoot(p) {
  const m = /^\\\\[^\\]+\\[^\\]+/.exec(String(p));
  return m ? m[0] : null;
}

// The folder above p, or null for a drive root, a share's root or a path without a backslash.
function parentPath(p) {
  const s = String(p).replace(/\\+$/, "");
  if (isBareDrive(s) || shareRoot(s) === s) return null;
  const cut = s.lastIndexOf("\\");
  if (cut < 0) return null;
  const head = s.slice(0, cut);
  return isBareDrive(head) ? head + "\\" : head;
}

function navigateUp() {
  if (viewIs("downloads")) return;
  if (viewIs("trash")) { closeRecycleBin(); listCurrent(currentPath); return; }
  const parent = parentPath(currentPath);
  if (parent !== null && parent !== currentPath) navigateTo(parent);
}

function refresh() {
  if (viewIs("downloads") || !backend) return;
  if (viewIs("trash")) { loadRecycleBin(); return; }
  exitSearch();
  listCurrent(currentPath);
  hideContextMenu();
}

function crumbSeg(target, text) {
  return '<span class="crumb-seg" data-target="' + escapeHtml(target).replace(/"/g, "&quot;") + '">' + escapeHtml(text) + "</span>";
}

function renderCrumbs() {
  const bc = $("breadcrumb");
  if (viewIs("search")) {
    bc.innerHTML = tr("Search results in") + " <b>" + escapeHtml(searchPlace()) + "</b>";
    return;
  }
  const p = String(currentPath).replace(/\\+$/, "");
  // A drive root is its one segment, leading to the root itself.
  if (isBareDrive(p)) { bc.innerHTML = crumbSeg(p + "\\", p); return; }
  // A share's root is one segment, as a drive is.
  const share = shareRoot(p);
  const segs = share === null ? p.split("\\") : [share].concat(p === share ? [] : p.slice(share.length + 1).split("\\"));
  let target = "";
  let html = "";
  segs.forEach(function (seg, i) {
    const last = i === segs.length - 1;
    if (i === 0) target = seg + (segs.length > 1 ? "\\" : "");
    else target = target + seg + (last ? "" : "\\");
    if (seg === "") { html += '<span class="crumb-sep">›</span>'; return; }
    html += crumbSeg(target, seg.replace(/\|$/, ""));
    if (!last) html += crumbDropHtml(target);
  });
  bc.innerHTML = html;
  foldCrumbStart(bc);
}

// In a bar too narrow for the whole path the start gives way: the leading segments fold into
// one "«…" segment leading to the deepest folder folded, so that the folder shown stays in view.
function foldCrumbStart(bc) {
  if (bc.scrollWidth <= bc.clientWidth) return;
  const segs = Array.from(bc.querySelectorAll(".crumb-seg"));
  bc.insertAdjacentHTML("afterbegin", crumbSeg("", "«…") + '<span class="crumb-sep">›</span>');
  const fold = bc.firstChild;
  fold.classList.add("crumb-fold");
  for (let i = 0; i < segs.length - 1 && bc.scrollWidth > bc.clientWidth; i++) {
    fold.setAttribute("data-target", segs[i].getAttribute("data-target"));
    fold.title = segs[i].getAttribute("data-target");
    // The segment goes with the separators that follow it.
    for (let n = segs[i]; n !== segs[i + 1];) { const next = n.nextSibling; n.remove(); n = next; }
  }
}

function openAddressEditor() {
  if (viewIs("downloads")) return;
  const input = $("addr-input");
  $("breadcrumb").style.display = "none";
  input.style.display = "block";
  input.value = currentPath;
  input.focus();
  input.select();
}

function closeAddressEditor() {
  const input = $("addr-input");
  // A hidden field keeps the focus until the browser notices: the keys go back to the page now.
  if (document.activeElement === input) input.blur();
  input.style.display = "none";
  $("breadcrumb").style.display = "";
}

// Calls back with the drive form of a typed path, the one every listing uses ("/tmp" as
// C:\tmp), and what it names: "folder", "file" or "" (nothing there). The host knows the
// drives; a text it has no drive form for is taken as typed. Without the host's answers the
// path counts as a folder, to be answered as the host answers any path.
function resolveTypedPath(path, callback) {
  if (!backend || typeof backend.normalize_path !== "function") { callback(path, "folder"); return; }
  Promise.resolve(backend.normalize_path(path)).then(function (normal) {
    const at = typeof normal === "string" && normal !== "" ? normal : path;
    if (typeof backend.path_kind !== "function") { callback(at, "folder"); return; }
    return Promise.resolve(backend.path_kind(at)).then(function (kind) { callback(at, kind); });
  }, function () { callback(path, "folder"); });
}

// Opens a typed address: a folder in the view, a file with its program (the editor then
// closes). A path that names nothing is refused with a message and the editor stays open with
// the text for correcting.
function openTypedPath(path) {
  resolveTypedPath(path, function (at, kind) {
    if (kind === "folder") navigateTo(at);
    else if (kind === "file") backend.open_file(at);
    else { showToast(t("pathNotFound").replace("{path}", path)); $("addr-input").select(); return; }
    closeAddressEditor();
  });
}

// Typed addresses may come pasted with one pair of surrounding double quotes.
function cleanTypedPath(text) {
  return text.trim().replace(/^"/, "").replace(/"$/, "");
}

function setActiveSidebarItem(item) {
  document.querySelectorAll("#sidebar .sidebar-item").forEach(function (el) {
    el.classList.toggle("active", el === item);
    if (el === item) el.setAttribute("aria-current", "location");
    else el.removeAttribute("aria-current");
  });
}

// The folders of the six "This PC" items, asked of the host once.
const specialFolderPaths = {};
let specialFoldersAsked = false;

function askSpecialFolders() {
  if (specialFoldersAsked || !backend || typeof backend.get_special_folder !== "function") return;
  specialFoldersAsked = true;
  document.querySelectorAll("#sidebar .special-item").forEach(function (item) {
    const key = item.getAttribute("data-path");
    backend.get_special_folder(key, function (path) {
      if (typeof path !== "string" || path === "") return;
      specialFolderPaths[key] = path;
      syncSidebarHighlight();
    });
  });
}

function pathKey(p) {
  let s = String(p).replace(/\\+$/, "");
  if (isBareDrive(s)) s += "\\";
  return s.toLowerCase();
}

// How closely `place` holds `path`: the length of place's path when path is it or lies inside
// it, else -1. Windows paths: compared without regard to case.
function containment(place, path) {
  const a = pathKey(place), b = pathKey(path);
  if (a === "") return -1;
  if (b === a) return a.length;
  const prefix = a.endsWith("\\") ? a : a + "\\";
  return b.startsWith(prefix) ? a.length : -1;
}

// Marks the sidebar place (special folder or pin) that holds the folder shown, the closest one
// when several do; none when no place holds it. On a tie the place already marked stays. A folder
// that several special items share (missing user folders fall back to the home folder) marks
// none of them: it would name a place the user did not pick. The home folder itself is Home's.
function syncSidebarHighlight() {
  askSpecialFolders();
  const uses = {};
  const home = specialFolderPaths.home ? pathKey(specialFolderPaths.home) : null;
  Object.keys(specialFolderPaths).forEach(function (k) {
    const key = pathKey(specialFolderPaths[k]);
    if (k !== "home" && key === home) return;
    uses[key] = (uses[key] || 0) + 1;
  });
  let best = null, bestLen = -1;
  const consider = function (item, place) {
    const len = containment(place, currentPath);
    if (len < 0) return;
    if (len > bestLen || (len === bestLen && item.classList.contains("active"))) { best = item; bestLen = len; }
  };
  document.querySelectorAll("#sidebar .special-item").forEach(function (item) {
    const key = item.getAttribute("data-path");
    const place = specialFolderPaths[key];
    if (place && (key === "home" || pathKey(place) !== home) && uses[pathKey(place)] === 1) consider(item, place);
  });
  document.querySelectorAll("#quick-access-list .qa-item").forEach(function (item) {
    consider(item, item.getAttribute("data-path"));
  });
  setActiveSidebarItem(best);
}

function pinLabel(path) {
  const parts = String(path).split("\\").filter(function (s) { return s !== ""; });
  return parts.length ? parts[parts.length - 1] : String(path);
}

// Unpins a folder; Ctrl+Z pins it again.
function unpinFolder(path) {
  backend.unpin_folder(path);
  pushUndo({ kind: "unpin", path: path });
  showToast(t("unpinned"));
}

function pinMenuEntries(item, path) {
  return [
    { label: t("open"), action: function () { setActiveSidebarItem(item); navigateTo(path); } },
    { label: t("openInNewTab"), action: function () { openTabInBackground(path); } },
    { label: t("openInNewWindow"), action: function () { backend.open_in_new_window(path); } },
    { label: t("unpin"), action: function () { unpinFolder(path); } },
    { label: t("properties"), action: function () { openProperties(path); } },
  ];
}

function renderQuickAccess(json) {
  let list;
  try { list = JSON.parse(json); } catch (e) { list = []; }
  quickAccess = Array.isArray(list) ? list.filter(function (p) { return typeof p === "string"; }) : [];
  const box = $("quick-access-list");
  box.textContent = "";
  quickAccess.forEach(function (path) {
    const item = document.createElement("div");
    item.className = "sidebar-item qa-item";
    item.title = path;
    item.setAttribute("data-path", path);
    item.innerHTML = '<span class="sb-icon">📌</span><span class="sb-label">' + escapeHtml(pinLabel(path)) +
      '</span><span class="qa-unpin" title="Unpin">✕</span>';
    item.addEventListener("click", function (e) {
      if (viewIs("downloads")) return;
      if (e.target.closest(".qa-unpin")) { unpinFolder(path); return; }
      setActiveSidebarItem(item);
      navigateTo(path);
    });
    item.addEventListener("contextmenu", function (e) {
      e.preventDefault();
      if (viewIs("downloads")) return;
      showContextMenu(pinMenuEntries(item, path), e);
    });
    box.appendChild(item);
  });
  if (currentPath && !viewIs("downloads")) syncSidebarHighlight();
}

function buildDriveMenu() {
  $("drive-menu").innerHTML = drives.map(function (d) {
    return '<div class="dd-row" data-drive="' + escapeHtml(d).replace(/"/g, "&quot;") + '">' + escapeHtml(d) + "</div>";
  }).join("");
  $("drive-btn").textContent = currentDrive + " ▾";
}

function updateDriveInfo() {
  if (!backend || typeof backend.get_drive_info !== "function" || !currentPath) return;
  backend.get_drive_info(currentPath, function (info) {
    if (typeof info === "string") { try { info = JSON.parse(info); } catch (e) { info = null; } }
    $("sb-drive").textContent = info && Number(info.total) > 0
      ? ltrPart(fmtBytes(info.free)) + " " + tr("free of") + " " + ltrPart(fmtBytes(info.total)) : "";
  });
}

function plural(n, one, many) { return n + (n === 1 ? one : many); }

function updateStatusBar() {
  if (viewIs("downloads")) return;
  const n = entryCount();
  if (viewIs("search")) {
    $("sb-items").textContent = plural(n, tr(" result"), tr(" results"));
    $("sb-search").innerHTML = "in <span>" + escapeHtml(searchPlace()) + "</span>";
  } else {
    $("sb-items").textContent = plural(n, tr(" item"), tr(" items"));
    $("sb-search").textContent = "";
  }
  $("sb-cut").textContent = viewIs("search") ? searchCutText(searchCut, n) : "";
  const sel = selectMode ? selectedFiles : (selectedFilePath ? [selectedFilePath] : []);
  if (sel.length === 0) { $("sb-sel").textContent = ""; return; }
  const bytes = selectMode ? selectedFileBytes() : bytesAtPath(selectedFilePath);
  $("sb-sel").textContent = sel.length + tr(" selected") + (bytes > 0 ? " (" + ltrPart(fmtBytes(bytes)) + ")" : "");
}

function onFrequentFile(name, path) {
  // No file left to offer: the banner reads its title again.
  $("hero-title").textContent = path ? name : t("heroTitle");
  $("hero-path").textContent = path;
  $("hero").classList.toggle("no-frequent", !path);
  $("hero-bg").style.backgroundImage = isImage(path) ? "url(" + JSON.stringify(localFileUrl(path)) + ")" : "";
}

function wireBrowsing() {
  $("back-btn").addEventListener("click", navigateBack);
  $("forward-btn").addEventListener("click", navigateForward);
  $("up-btn").addEventListener("click", navigateUp);
  $("refresh-btn").addEventListener("click", refresh);

  // A segment only opens its folder; the rest of the bar opens the address editor.
  $("breadcrumb").addEventListener("click", function (e) {
    const seg = e.target.closest(".crumb-seg");
    if (seg) navigateTo(seg.getAttribute("data-target"));
    else openAddressEditor();
  });
  window.addEventListener("resize", function () {
    if (currentPath && !viewIs("trash") && !viewIs("downloads")) renderCrumbs();
  });
  const input = $("addr-input");
  input.addEventListener("keydown", function (e) {
    if (e.key === "Enter") {
      const path = cleanTypedPath(input.value);
      if (path) openTypedPath(path);
      else closeAddressEditor();
    } else if (e.key === "Escape") {
      closeAddressEditor();
    }
  });
  // Losing the focus closes the editor a moment later, unless it was opened again meanwhile.
  input.addEventListener("blur", function () {
    setTimeout(function () { if (document.activeElement !== input) closeAddressEditor(); }, 150);
  });

  document.querySelectorAll("#sidebar .special-item").forEach(function (item) {
    item.addEventListener("click", function () {
      if (viewIs("downloads") || selectMode) return;
      setActiveSidebarItem(item);
      backend.get_special_folder(item.getAttribute("data-path"), function (path) {
        if (typeof path === "string" && path !== "") navigateTo(path);
      });
    });
  });
  const bin = $("recycle-bin-item");
  bin.addEventListener("click", function () {
    if (viewIs("downloads")) return;
    setActiveSidebarItem(bin);
    openRecycleBin();
  });
  bin.addEventListener("contextmenu", function (e) {
    e.preventDefault();
    if (viewIs("downloads")) return;
    // "Empty Recycle Bin" is offered only when there is something to empty; a host that cannot
    // list the bin leaves it on.
    const show = function (list) {
      const empty = Array.isArray(list) && readTrashItems(list).length === 0;
      showContextMenu([
        { label: t("open"), action: function () { setActiveSidebarItem(bin); openRecycleBin(); } },
        { label: t("trashEmpty"), action: emptyRecycleBinConfirm, disabled: empty },
      ], e);
    };
    if (backend && backend.list_recycle_bin) backend.list_recycle_bin().then(show, function () { show(undefined); });
    else show(undefined);
  });

  $("drive-btn").addEventListener("click", function () {
    const menu = $("drive-menu");
    if (isMenuOpen(menu)) closeMenu(menu);
    else openMenuAt($("drive-btn"), menu, true);
  });
  $("drive-menu").addEventListener("click", function (e) {
    const row = e.target.closest(".dd-row");
    if (!row) return;
    currentDrive = row.getAttribute("data-drive");
    $("drive-btn").textContent = currentDrive + " ▾";
    closeMenu($("drive-menu"));
    if (!viewIs("downloads")) navigateTo(currentDrive);
  });

  $("hero").addEventListener("click", function () {
    const path = $("hero-path").textContent;
    if (path && backend) backend.open_file(path);
  });
}
