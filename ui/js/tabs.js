// Tabs above the file view. Each tab is a view of its own: its kind ("folder", "search",
// "downloads" or "trash"), its folder and history, the entries it showed and where it was
// scrolled. The shown tab's view lives in the areas that own each part of it (browsing.js,
// folderview.js, downloads.js, recyclebin.js, search.js); a hidden tab holds a snapshot of it,
// taken through those areas' functions, and shows it again through them: the held entries are
// drawn at once, and the folder listed again behind them only when its change stamp says it
// changed while hidden; a search tab's results are held and shown again as they were.
// The tabs are the session: kept in the settings on every change and opened again at start.
// State: tabs, activeTab, closedTabs, the session read at start. Others call
// openTabInBackground, tabFolder, handleTabKey; startup.js calls wireTabs, takeSession and
// restoreSession.
"use strict";

let tabs = [{ id: 1, view: null }];   // view: a hidden tab's snapshot; null for the shown tab
let activeTab = 0;
let nextTabId = 2;
const closedTabs = [];                // views of closed tabs, the latest last
const MAX_CLOSED_TABS = 20;
const MAX_KEPT_HISTORY = 30;          // history entries a session keeps per tab

function folderView(path) {
  return { kind: "folder", path: path, back: [path], forward: [], listing: null, scrollTop: 0 };
}

// The shown tab's view, taken from the areas that own it.
function captureView() {
  const b = browsingState();
  const f = folderViewState();
  const view = { kind: shownViewKind(), path: b.path, back: b.back, forward: b.forward, listing: f.listing, scrollTop: f.scrollTop, stamp: b.stamp };
  if (view.kind === "search") Object.assign(view, searchViewState());
  return view;
}

function viewOf(i) { return i === activeTab ? captureView() : tabs[i].view; }

// A folder tab's held entries are drawn again, and its folder listed again only when it changed
// while hidden; a search tab's results come back as they were, without searching again.
function showView(view) {
  if (view.kind === "downloads") { setDownloadsViewShown(true); return; }
  setDownloadsViewShown(false);
  if (viewIs("trash")) closeRecycleBin();
  showBrowsingState(view, view.listing, view.scrollTop);
  if (view.kind === "trash") openRecycleBin();
}

// A view read back from a session: a folder that is gone opens its nearest existing parent.
function showStoredView(view) {
  if (view.kind === "downloads" || !backend || typeof backend.path_kind !== "function") { showView(view); return; }
  nearestFolder(view.path, function (found) {
    if (found !== view.path) {
      showToast(t("folderGone"));
      view = folderView(found);
    }
    showView(view);
  });
}

function nearestFolder(path, done) {
  Promise.resolve(backend.path_kind(path)).then(function (kind) {
    const up = parentPath(path);
    if (kind === "folder" || up === null) done(kind === "folder" ? path : currentDrive);
    else nearestFolder(up, done);
  }, function () { done(path); });
}

function switchToTab(i) {
  if (i === activeTab || i < 0 || i >= tabs.length) return;
  backgroundRun = { from: 0, count: 0 };
  tabs[activeTab].view = captureView();
  activeTab = i;
  const view = tabs[i].view;
  tabs[i].view = null;
  if (view.listing) showView(view); else showStoredView(view);
  renderTabStrip();
  saveSession();
}

function insertTab(view) {
  tabs.splice(activeTab + 1, 0, { id: nextTabId++, view: view });
  return activeTab + 1;
}

// Opens a folder in a new tab behind the shown one (middle-click, Ctrl+click, the menus). Tabs
// opened so from one tab line up after it in the order they were opened.
let backgroundRun = { from: 0, count: 0 };   // the tab they are opened from (its id), and how many

function openTabInBackground(path) {
  if (!path) return;
  const from = tabs[activeTab].id;
  if (backgroundRun.from !== from) backgroundRun = { from: from, count: 0 };
  const at = Math.min(activeTab + 1 + backgroundRun.count, tabs.length);
  tabs.splice(at, 0, { id: nextTabId++, view: folderView(path) });
  backgroundRun.count++;
  renderTabStrip();
  saveSession();
}

// Ctrl+T: the shown folder again, in a new tab in front.
function openNewTab() {
  const view = captureView();
  // Search results are not the folder's entries: the new tab lists its folder.
  if (view.kind === "search") view.listing = null;
  view.kind = view.kind === "downloads" ? "downloads" : "folder";
  view.forward = [];
  switchToTab(insertTab(view));
}

function closeTab(i) {
  if (tabs.length <= 1 || i < 0 || i >= tabs.length) return;
  const view = viewOf(i);
  view.listing = null;   // a reopened tab lists its folder afresh
  closedTabs.push(view);
  if (closedTabs.length > MAX_CLOSED_TABS) closedTabs.shift();
  tabs.splice(i, 1);
  if (i < activeTab) activeTab--;
  else if (i === activeTab) {
    activeTab = Math.min(i, tabs.length - 1);
    const next = tabs[activeTab].view;
    tabs[activeTab].view = null;
    if (next.listing) showView(next); else showStoredView(next);
  }
  renderTabStrip();
  saveSession();
}

function reopenClosedTab() {
  const view = closedTabs.pop();
  if (view) switchToTab(insertTab(view));
}

function moveTab(from, to) {
  if (from === to || from < 0 || to < 0 || from >= tabs.length || to >= tabs.length) return;
  const shown = tabs[activeTab];
  tabs.splice(to, 0, tabs.splice(from, 1)[0]);
  activeTab = tabs.indexOf(shown);
  renderTabStrip();
  saveSession();
}

function tabLabel(view) {
  if (view.kind === "downloads") return t("downloadsTab");
  if (view.kind === "trash") return t("recycleBin");
  const name = baseName(String(view.path).replace(/\\+$/, "")) || String(view.path);
  return view.kind === "search" ? t("searchTab") + ": " + name : name;
}

// The folder entries dropped on a tab go into (null: the tab shows no folder).
function tabFolder(el) {
  const i = tabs.findIndex(function (tab) { return String(tab.id) === el.getAttribute("data-tab"); });
  if (i < 0) return null;
  const view = viewOf(i);
  return view.kind === "folder" || view.kind === "search" ? view.path : null;
}

function renderTabStrip() {
  const strip = $("tab-strip");
  const hadFocus = strip.contains(document.activeElement);
  strip.textContent = "";
  tabs.forEach(function (tab, i) {
    const view = viewOf(i);
    const el = document.createElement("div");
    el.className = "tab" + (i === activeTab ? " active" : "");
    el.id = "tab-" + tab.id;
    el.setAttribute("role", "tab");
    el.setAttribute("aria-selected", i === activeTab ? "true" : "false");
    el.setAttribute("aria-controls", "file-list");
    el.setAttribute("data-tab", String(tab.id));
    el.tabIndex = i === activeTab ? 0 : -1;
    el.draggable = true;
    el.title = view.kind === "downloads" ? tabLabel(view) : view.path;
    const label = document.createElement("span");
    label.className = "tab-label";
    label.textContent = tabLabel(view);
    const close = document.createElement("button");
    close.className = "tab-close";
    close.tabIndex = -1;
    close.setAttribute("aria-label", t("closeTab"));
    close.title = t("closeTab");
    close.textContent = "×";
    el.appendChild(label);
    el.appendChild(close);
    strip.appendChild(el);
  });
  strip.classList.toggle("single", tabs.length === 1);
  if (hadFocus) focusActiveTab();
}

function tabIndexOf(el) {
  const tab = el && el.closest ? el.closest("#tab-strip .tab") : null;
  return tab ? tabs.findIndex(function (x) { return String(x.id) === tab.getAttribute("data-tab"); }) : -1;
}

// Ctrl+T, Ctrl+W, Ctrl+Shift+T, Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+1…9 (9: the last tab). True
// when the key was one of them.
function handleTabKey(e) {
  const ctrl = e.ctrlKey || e.metaKey;
  if (!ctrl || e.altKey || anyModalOpen()) return false;
  let act = null;
  if (e.key === "Tab") act = function () { switchToTab((activeTab + (e.shiftKey ? tabs.length - 1 : 1)) % tabs.length); };
  else if (isLetter(e, "t")) act = e.shiftKey ? reopenClosedTab : openNewTab;
  else if (isLetter(e, "w") && !e.shiftKey) act = function () { closeTab(activeTab); };
  else if (!e.shiftKey && /^Digit[1-9]$/.test(e.code)) {
    const n = Number(e.code.slice(5));
    act = function () { switchToTab(n === 9 ? tabs.length - 1 : n - 1); };
  }
  if (!act) return false;
  e.preventDefault();
  act();
  return true;
}

// Arrow keys move along the strip (mirrored in Persian), Home and End to its ends; Delete closes.
function onTabStripKey(e) {
  const i = tabIndexOf(e.target);
  if (i < 0) return;
  const rtl = document.documentElement.dir === "rtl";
  let to = -1;
  if (e.key === "ArrowRight") to = rtl ? i - 1 : i + 1;
  else if (e.key === "ArrowLeft") to = rtl ? i + 1 : i - 1;
  else if (e.key === "Home") to = 0;
  else if (e.key === "End") to = tabs.length - 1;
  else if (e.key === "Delete") { e.preventDefault(); closeTab(i); focusActiveTab(); return; }
  else return;
  e.preventDefault();
  if (to < 0 || to >= tabs.length) return;
  switchToTab(to);
  focusActiveTab();
}

function focusActiveTab() {
  const el = $("tab-strip").querySelector(".tab.active");
  if (el) el.focus({ preventScroll: true });
}

// The shown pane's tabs, handed over when the other pane takes the file view (panes.js); the
// shown tab's view is taken with them.
function takeTabSet() {
  tabs[activeTab].view = captureView();
  return { tabs: tabs, activeTab: activeTab };
}

// The other pane's tabs take the file view: its active tab is shown.
function showTabSet(set) {
  tabs = set.tabs;
  activeTab = set.activeTab;
  backgroundRun = { from: 0, count: 0 };
  const view = tabs[activeTab].view;
  tabs[activeTab].view = null;
  if (view.listing) showView(view); else showStoredView(view);
  renderTabStrip();
}

// A set of tabs showing `views` (the second pane as split view opens, or as a session brings it back).
function newTabSet(views, active) {
  return { tabs: views.map(function (v) { return { id: nextTabId++, view: v }; }), activeTab: active >= 0 && active < views.length ? active : 0 };
}

function shownView() { return captureView(); }

// ---- the session ----

let storedSession = null;   // the session read at start, until it is restored
let lastSavedSession = "";

function storableView(v) {
  return { kind: v.kind, path: v.path, back: v.back.slice(-MAX_KEPT_HISTORY), forward: v.forward.slice(-MAX_KEPT_HISTORY), scrollTop: Math.round(v.scrollTop) };
}

// The tabs of a set that is not shown (split view's other pane) as the session keeps them.
function storableTabSet(set) {
  return { active: set.activeTab, tabs: set.tabs.map(function (tab) { return storableView(tab.view); }) };
}

function sessionText() {
  return JSON.stringify({
    active: activeTab,
    tabs: tabs.map(function (tab, i) { return storableView(viewOf(i)); }),
    split: splitSessionPart(),
  });
}

// The host writes it whole over the last (as it writes every setting), so a kill leaves one of them.
function saveSession() {
  if (!backend || typeof backend.set_session !== "function" || !currentPath) return;
  const text = sessionText();
  if (text === lastSavedSession) return;
  lastSavedSession = text;
  backend.set_session(text);
}

// The settings read at start: the tabs of the last run, kept while the program opens where it
// was ("Open at start": "Last folder shown"); the other choices open one tab at their place.
function takeSession(cfg) {
  storedSession = cfg.open_at_start === "last" ? parseObject(cfg.session) : null;
}

function storedViews(session) {
  if (!session || !Array.isArray(session.tabs)) return [];
  return session.tabs.filter(function (v) { return v && typeof v.path === "string" && v.path !== ""; }).map(function (v) {
    const texts = function (list) { return Array.isArray(list) ? list.filter(function (p) { return typeof p === "string"; }) : []; };
    const kind = ["folder", "search", "downloads", "trash"].indexOf(v.kind) >= 0 ? v.kind : "folder";
    return { kind: kind, path: v.path, back: texts(v.back), forward: texts(v.forward), listing: null, scrollTop: Number(v.scrollTop) || 0 };
  });
}

// Start-up: the tabs of the last run come back, then a tab for each folder given at start; the
// last of those is shown, else the tab that was active. False when no tab came back.
function restoreSession(argFolders) {
  const views = storedViews(storedSession);
  const active = storedSession ? Number(storedSession.active) : 0;
  const split = storedSession ? storedSession.split : null;
  storedSession = null;
  if (views.length === 0) return false;
  restoreSplit(split);
  tabs = views.concat(argFolders.map(folderView)).map(function (v) { return { id: nextTabId++, view: v }; });
  activeTab = argFolders.length > 0 ? tabs.length - 1 : active >= 0 && active < views.length ? active : 0;
  const view = tabs[activeTab].view;
  tabs[activeTab].view = null;
  renderTabStrip();
  showStartView(view);
  return true;
}

// The tab shown at start: the last folder shown, or the first drive when it is gone.
function showStartView(view) {
  if (view.kind === "downloads" || typeof backend.path_kind !== "function") { showView(view); return; }
  Promise.resolve(backend.path_kind(view.path)).then(function (kind) {
    showView(kind === "folder" ? view : folderView(currentDrive));
  }, function () { showView(folderView(currentDrive)); });
}

// ---- wiring ----

let scrollSaveTimer = 0;
const SCROLL_SAVE_MS = 400;

function onTabStripClick(e) {
  const i = tabIndexOf(e.target);
  if (i < 0) return;
  if (e.target.closest(".tab-close")) closeTab(i);
  else switchToTab(i);
}

// Middle-click: on a tab closes it; on a folder (entry, place, breadcrumb segment) opens it in a
// background tab, as Ctrl+click on a place or a segment does.
function folderUnder(el) {
  if (!el || !el.closest) return null;
  if (el.closest("#file-list")) {
    const hit = entryAt(el);
    return hit && hit.entry && hit.entry.is_dir ? hit.entry.path : null;
  }
  const target = dropTargetAt(el);
  return target && !el.closest("#tab-strip") ? target.path : null;
}

function onMiddleClick(e) {
  if (e.button !== 1) return;
  const i = tabIndexOf(e.target);
  if (i >= 0) { e.preventDefault(); closeTab(i); return; }
  const path = folderUnder(e.target);
  if (path) { e.preventDefault(); openTabInBackground(path); }
}

function onCtrlClick(e) {
  if (!(e.ctrlKey || e.metaKey) || e.button !== 0) return;
  if (!e.target.closest || !e.target.closest("#sidebar .sidebar-item, #breadcrumb .crumb-seg")) return;
  const path = folderUnder(e.target);
  if (!path) return;
  e.preventDefault();
  e.stopPropagation();
  openTabInBackground(path);
}

// Breadcrumb segments and the sidebar's own places have a menu for opening them elsewhere.
function onPlaceMenu(e) {
  if (!e.target.closest || !e.target.closest("#breadcrumb .crumb-seg, #sidebar .special-item")) return;
  const path = folderUnder(e.target);
  if (!path) return;
  e.preventDefault();
  e.stopPropagation();
  const menu = $("context-menu");
  fillMenu(menu, [
    { label: t("open"), action: function () { navigateTo(path); } },
    { label: t("openInNewTab"), action: function () { openTabInBackground(path); } },
    { label: t("openInNewWindow"), action: function () { backend.open_in_new_window(path); } },
  ]);
  showMenuAt(menu, e.clientX, e.clientY);
}

// Tabs are reordered by dragging; a drag of entries onto a tab is dragdrop.js's (tabFolder).
const TAB_DRAG_TYPE = "application/x-oskeli-tab";
let draggedTab = -1;

function wireTabDrag(strip) {
  strip.addEventListener("dragstart", function (e) {
    draggedTab = tabIndexOf(e.target);
    if (draggedTab < 0) return;
    e.dataTransfer.setData(TAB_DRAG_TYPE, String(draggedTab));
    e.dataTransfer.effectAllowed = "move";
  });
  strip.addEventListener("dragover", function (e) {
    if (draggedTab < 0 || tabIndexOf(e.target) < 0) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "move";
  });
  strip.addEventListener("drop", function (e) {
    const to = tabIndexOf(e.target);
    if (draggedTab < 0 || to < 0) return;
    e.preventDefault();
    e.stopPropagation();
    moveTab(draggedTab, to);
    draggedTab = -1;
  });
  strip.addEventListener("dragend", function () { draggedTab = -1; });
}

function wireTabs() {
  const strip = $("tab-strip");
  renderTabStrip();
  strip.addEventListener("click", onTabStripClick);
  strip.addEventListener("keydown", onTabStripKey);
  wireTabDrag(strip);
  $("new-tab-btn").addEventListener("click", openNewTab);
  document.addEventListener("mousedown", function (e) { if (e.button === 1 && folderUnder(e.target)) e.preventDefault(); }, true);
  document.addEventListener("auxclick", onMiddleClick);
  document.addEventListener("click", onCtrlClick, true);
  document.addEventListener("contextmenu", onPlaceMenu, true);
  // The breadcrumb is drawn for every folder, search and Recycle Bin shown: the shown tab's
  // label follows it, and the session is kept.
  new MutationObserver(function () { renderTabStrip(); saveSession(); }).observe($("breadcrumb"), { childList: true, subtree: true, characterData: true });
  $("downloads-btn").addEventListener("click", function () { setTimeout(function () { renderTabStrip(); saveSession(); }, 0); });
  $("file-list").addEventListener("scroll", function () {
    clearTimeout(scrollSaveTimer);
    scrollSaveTimer = setTimeout(saveSession, SCROLL_SAVE_MS);
  }, { passive: true });
}
