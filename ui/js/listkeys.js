// Moving through the file list by keyboard: arrows (by tile grid or details rows), Home/End,
// PageUp/PageDown, Shift ranges, typing the start of a name, the menu key, the mouse's Back and
// Forward buttons. It works on indices: the list is scrolled and the redraw makes the entry exist.
// State: keyCursor (the path the keys last moved to), the typed-ahead text, menuKeyHeld.
// Others call handleListKey and focusOnControl (keyboard.js); startup.js calls wireListKeys.
"use strict";

const TYPE_AHEAD_MS = 1000;

let keyCursor = null;                        // path the keyboard last moved to
const typeAhead = { text: "", at: 0 };
let menuKeyHeld = false;                     // the menu key is down: its own contextmenu event is ours

const NAV_KEYS = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"]);

// Where keyboard movement starts: the entry last reached by keyboard, else the single selection
// (outside select mode), else the last clicked entry, else the single selection; -1 for none.
function cursorIndex() {
  let i = indexOfPath(keyCursor);
  if (i >= 0) return i;
  if (!selectMode) {
    i = indexOfPath(selectedFilePath);
    if (i >= 0) return i;
  }
  if (shiftAnchor !== null && shiftAnchor >= 0 && shiftAnchor < entryCount()) return shiftAnchor;
  return indexOfPath(selectedFilePath);
}

// A control that takes keys for itself (a button, a field, a menu entry) and was reached by
// keyboard; a button merely clicked with the mouse leaves the keys to the file list, and the
// list and the page background never count.
let focusCameByKeys = false;

function focusOnControl() {
  const el = document.activeElement;
  if (!el || el === document.body || el === document.documentElement || !focusCameByKeys) return false;
  if ($("file-list").contains(el)) return false;
  return !!el.closest("button, input, select, textarea, a[href], label, [tabindex]");
}

function listRowHeight() { return viewMode === "details" ? ROW_HEIGHT : tileSize; }
function listColumns() { return viewMode === "details" ? 1 : Math.max(1, fv.columns); }

// The height of the list's visible part that entries can use (the details header stays on top).
function listViewHeight() {
  const list = $("file-list");
  const header = list.querySelector(".details-header");
  return Math.max(listRowHeight(), list.clientHeight - (header ? header.offsetHeight : 0));
}

// Scrolls the list so the entry at `index` is fully visible, and draws it.
function revealIndex(index) {
  if (!fv.space || index < 0) return;
  const list = $("file-list");
  const rowH = listRowHeight();
  const header = list.querySelector(".details-header");
  const covered = header ? header.offsetHeight : 0;
  const top = fv.space.offsetTop + Math.floor(index / listColumns()) * rowH;
  if (top - covered < list.scrollTop) list.scrollTop = Math.max(0, top - covered);
  else if (top + rowH > list.scrollTop + list.clientHeight) list.scrollTop = top + rowH - list.clientHeight;
  drawVisible();
}

// The index a movement key leads to from `from` (-1: nothing yet, which starts at the first
// entry); null when the key does not move in this view.
function targetIndex(key, from) {
  const n = entryCount();
  const cols = listColumns();
  if (from < 0) return key === "End" ? n - 1 : 0;
  const page = Math.max(1, Math.floor(listViewHeight() / listRowHeight())) * cols;
  const lastRow = Math.floor((n - 1) / cols);
  const rtl = document.documentElement.getAttribute("dir") === "rtl";
  switch (key) {
    case "ArrowUp": return from - cols >= 0 ? from - cols : from;
    case "ArrowDown":
      // The row below may be shorter: its last entry then stands in for the one straight below.
      return Math.floor(from / cols) < lastRow ? Math.min(n - 1, from + cols) : from;
    case "ArrowLeft":
    case "ArrowRight": {
      if (viewMode === "details") return null;
      const forward = (key === "ArrowRight") !== rtl;
      return Math.max(0, Math.min(n - 1, from + (forward ? 1 : -1)));
    }
    case "Home": return 0;
    case "End": return n - 1;
    case "PageUp": return Math.max(0, from - page);
    case "PageDown": return Math.min(n - 1, from + page);
  }
  return null;
}

// Moves the single selection to `index`; with `extend`, select mode holds the range from the
// anchor to it, and the moved-to entry keeps the highlight of the single selection.
function moveSelectionTo(index, extend) {
  const entry = index >= 0 && index < entryCount() ? entryAtIndex(index) : null;
  if (!entry) return;
  if (extend) {
    const from = cursorIndex();
    anchorRangeAt(from >= 0 ? from : index);
    selectRangeTo(index);
    setSingleSelection(entry.path);
  } else {
    exitSelectMode();
    itemClick({}, entry, index);
  }
  keyCursor = entry.path;
  revealIndex(index);
  const list = $("file-list");
  list.classList.add("keyed");
  if (document.activeElement === document.body || !document.activeElement) list.focus({ preventScroll: true });
}

// Typing the start of a name: letters typed within a second of each other make one prefix. The
// search starts after the current index `from` for a first letter (so repeating it walks through
// the names with that letter) and at the current one for a longer prefix. Gives the index found
// among `count` names (nameAt(i)), or -1. The file list and the download folder chooser use it.
function typeAheadIndex(ch, from, count, nameAt) {
  const now = Date.now();
  typeAhead.text = now - typeAhead.at > TYPE_AHEAD_MS ? ch : typeAhead.text + ch;
  typeAhead.at = now;
  const text = typeAhead.text.toLocaleLowerCase();
  const chars = Array.from(text);
  let i = findByPrefix(text, chars.length > 1 ? from : from + 1, count, nameAt);
  if (i < 0 && chars.every(function (c) { return c === chars[0]; })) i = findByPrefix(chars[0], from + 1, count, nameAt);
  return i;
}

function typeToSelect(ch) {
  const i = typeAheadIndex(ch, cursorIndex(), entryCount(), nameAtIndex);
  if (i >= 0) moveSelectionTo(i, false);
}

function findByPrefix(prefix, start, n, nameAt) {
  const first = start < 0 ? 0 : start;
  for (let k = 0; k < n; k++) {
    const i = (first + k) % n;
    if (String(nameAt(i) || "").toLocaleLowerCase().startsWith(prefix)) return i;
  }
  return -1;
}

// A printable character typed without Ctrl, Alt or Meta; a space only inside a prefix.
function typedChar(e) {
  if (e.ctrlKey || e.metaKey || e.altKey || typeof e.key !== "string") return null;
  if (Array.from(e.key).length !== 1) return null;
  if (e.key === " " && (typeAhead.text === "" || Date.now() - typeAhead.at > TYPE_AHEAD_MS)) return null;
  return e.key;
}

function isMenuKey(e) {
  if (e.ctrlKey || e.metaKey || e.altKey) return false;
  return e.key === "ContextMenu" || (e.key === "F10" && e.shiftKey);
}

// The item menu of the selection, placed at its entry; the background menu when nothing is
// selected, at the top corner of the list.
function openMenuByKeys() {
  hideInputMenu();
  let path = shownSelection();
  if (selectMode && selectedFiles.length > 0) {
    const set = shownOnly(selectedFiles);
    if (path === null || !inSelectSet(path)) path = set.length ? set[0] : null;
  }
  const list = $("file-list");
  const rtl = document.documentElement.getAttribute("dir") === "rtl";
  let box, reach;
  const index = indexOfPath(path);
  if (index >= 0) {
    revealIndex(index);
    const el = fv.drawn.get(index);
    box = el ? el.getBoundingClientRect() : list.getBoundingClientRect();
    reach = Math.min(box.width / 2, 60);
  } else {
    path = null;
    box = list.getBoundingClientRect();
    reach = 24;
  }
  const at = { clientX: rtl ? box.right - reach : box.left + reach, clientY: index >= 0 ? box.top + box.height / 2 : box.top + 24 };
  setContextTarget(path);
  menuKeyHeld = true;
  const menu = $("context-menu");
  if (!menuIsOpen(menu)) menuOpeners.set(menu, focusToReturn());
  showContextMenu(path ? itemMenuEntries(path) : backgroundMenuEntries(), at);
  focusMenuItem(menu, 0);
}

// Keys of the file list; true when the key was handled. Called by the page-wide key handler
// when no text field has the focus.
function handleListKey(e) {
  if (viewIs("downloads") || anyModalOpen()) return false;
  if (isMenuKey(e)) {
    e.preventDefault();
    openMenuByKeys();
    return true;
  }
  if (e.ctrlKey || e.metaKey || e.altKey || entryCount() === 0 || anyMenuOpen()) return false;
  if (NAV_KEYS.has(e.key)) {
    if (focusOnControl()) return false;
    const to = targetIndex(e.key, cursorIndex());
    if (to === null) return false;
    e.preventDefault();
    moveSelectionTo(to, e.shiftKey);
    return true;
  }
  const ch = typedChar(e);
  if (ch === null) return false;
  e.preventDefault();
  typeToSelect(ch);
  return true;
}

// The mouse's Back (button 3) and Forward (button 4) buttons move through the history, as
// Alt+Left and Alt+Right do; the browser's own history move is cancelled.
function onHistoryButton(e) {
  if (e.button !== 3 && e.button !== 4) return;
  e.preventDefault();
  if (e.type !== "mouseup" || viewIs("downloads") || anyModalOpen()) return;
  if (e.button === 3) navigateBack();
  else navigateForward();
}

function wireListKeys() {
  const list = $("file-list");
  list.tabIndex = 0;
  document.addEventListener("focusin", function () { focusCameByKeys = keysLastUsed; }, true);
  // A click takes over from the keyboard: movement starts at the clicked entry.
  list.addEventListener("mousedown", function () { keyCursor = null; list.classList.remove("keyed"); });
  list.addEventListener("blur", function () { list.classList.remove("keyed"); });
  list.addEventListener("focus", function () { if (keysLastUsed) list.classList.add("keyed"); });
  // Released, or a press of the mouse (the key's release may have gone to another window).
  document.addEventListener("keyup", function (e) { if (e.key === "ContextMenu" || e.key === "F10") menuKeyHeld = false; }, true);
  document.addEventListener("mousedown", function () { menuKeyHeld = false; }, true);
  ["mousedown", "mouseup", "auxclick"].forEach(function (type) { document.addEventListener(type, onHistoryButton); });
}
