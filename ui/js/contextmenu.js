// Context menus: the item and background menus of the file list, the text-field menu, and the
// suppression of the browser's own menu everywhere else.
// State: contextTarget (the entry a menu was opened on), the text field its menu serves.
// Others call showContextMenu, hideContextMenu, hideInputMenu, the menu entry lists
// (listkeys.js) and isTextField; startup.js calls wireContextMenus.
"use strict";

const MENU_MARGIN = 8;

let contextTarget = null;
function setContextTarget(path) { contextTarget = path; }

// A menu is a list of entries { label, action, disabled } and the text "sep" for a separator.
// Labels are set as plain text; a disabled entry is drawn dimmed and does nothing.
function fillMenu(menu, entries) {
  menu.textContent = "";
  const actions = [];
  entries.forEach(function (entry) {
    const el = document.createElement("div");
    if (entry === "sep") {
      el.className = "ctx-sep";
    } else {
      el.className = "ctx-item" + (entry.disabled ? " disabled" : "");
      el.textContent = entry.label;
      if (entry.disabled) el.setAttribute("aria-disabled", "true");
      el.setAttribute("data-act", String(actions.length));
      actions.push(entry.action);
    }
    menu.appendChild(el);
  });
  menu.onclick = function (e) {
    const row = e.target.closest(".ctx-item");
    if (!row || row.classList.contains("disabled")) return;
    menu.classList.remove("visible");
    actions[Number(row.getAttribute("data-act"))]();
  };
}

// Where a menu of `size` opens from the pointer at `at` along one axis of `room` pixels: on the
// preferred side when it fits there, else on the other side when it fits there, else shifted
// to stay inside the margins (the style sheet keeps a menu no taller than the window).
function menuStart(at, size, room, before) {
  const m = MENU_MARGIN;
  const fitsAfter = at + size <= room - m, fitsBefore = at - size >= m;
  let start = before ? (fitsBefore || !fitsAfter ? at - size : at) : (fitsAfter || !fitsBefore ? at : at - size);
  return Math.max(m, Math.min(start, room - m - size));
}

// Shows a menu at the pointer (x, y): below it and on its reading side (to the right, to the
// left in a right-to-left page), flipped or shifted to stay inside the window.
function showMenuAt(menu, x, y) {
  const rtl = document.documentElement.getAttribute("dir") === "rtl";
  const w = menu.offsetWidth, h = menu.offsetHeight;
  menu.style.left = menuStart(x, w, window.innerWidth, rtl) + "px";
  menu.style.top = menuStart(y, h, window.innerHeight, false) + "px";
  menu.scrollTop = 0;
  menu.classList.add("visible");
}

function showContextMenu(entries, e) {
  const menu = $("context-menu");
  fillMenu(menu, entries);
  showMenuAt(menu, e.clientX, e.clientY);
}

function hideContextMenu() { $("context-menu").classList.remove("visible"); }
function hideInputMenu() { $("input-context-menu").classList.remove("visible"); }

function openPath(path) {
  const entry = shownEntry(path);
  if (entry) openEntry(entry);
  else if (backend) backend.open_file(path);
}

function clipOne(path, operation) { placeOnClipboard([path], operation); }

function compress(paths) { if (backend) startCompressJob(paths, "", "zip", "normal"); }

function countLabel(key, n) { return t(key) + " (" + n + ")"; }

function itemMenuEntries(path) {
  const entry = shownEntry(path);
  const isFolder = !!(entry && entry.is_dir);
  const inSet = selectMode && selectedFiles.length > 0;
  const hasClip = clipboard.files.length > 0;
  const list = [{ label: tr("Open"), action: function () { openPath(path); } }];
  if (!inSet) {
    if (!isFolder) list.push({ label: tr("Open with…"), action: function () { backend.open_with(path); } });
    if (isFolder) {
      list.push({ label: t("openInNewTab"), action: function () { openTabInBackground(path); } });
      list.push({ label: tr("Open in new window"), action: function () { backend.open_in_new_window(path); } });
      list.push({ label: tr("Pin to Quick access"), action: function () { backend.pin_folder(path); } });
    }
  }
  list.push("sep");
  if (inSet) {
    const n = selectedFiles.length;
    list.push({ label: countLabel("copy", n), action: copySelected });
    list.push({ label: countLabel("cut", n), action: cutSelected });
    if (hasClip) list.push({ label: t("paste"), action: pasteFiles });
    paneMenuEntries(shownOnly(selectedFiles)).forEach(function (x) { list.push(x); });
    list.push({ label: tr("Compress to ZIP…"), action: function () { compress(shownOnly(selectedFiles)); } });
    list.push({ label: tr("Compress to…"), action: function () { openCompressModal(shownOnly(selectedFiles)); } });
    list.push("sep");
    list.push({ label: countLabel("delete", n), action: function () { deleteSelected(false); } });
    return list;
  }
  const root = isDriveRoot(path);
  if (!root) {
    list.push({ label: t("rename"), action: function () { setRenameTarget(path); showRenameModal(); } });
    list.push({ label: t("delete"), action: function () { openDeleteConfirmModal([path], false); } });
  }
  list.push("sep");
  list.push({ label: t("copy"), action: function () { clipOne(path, "copy"); } });
  if (!root) list.push({ label: t("cut"), action: function () { clipOne(path, "cut"); } });
  if (hasClip) list.push({ label: t("paste"), action: pasteFiles });
  paneMenuEntries([path]).forEach(function (x) { list.push(x); });
  extractMenuEntries(path).forEach(function (x) { list.push(x); });
  list.push({ label: tr("Compress to ZIP…"), action: function () { compress([path]); } });
  list.push({ label: tr("Compress to…"), action: function () { openCompressModal([path]); } });
  list.push("sep");
  list.push({ label: tr("Copy as path"), action: function () {
    if (backend) backend.set_clipboard_text('"' + path + '"');
    showToast(tr("Path copied to clipboard"));
  } });
  list.push({ label: t("properties"), action: function () { openProperties(path); } });
  return list;
}

function backgroundMenuEntries() {
  const list = [];
  if (clipboard.files.length > 0) list.push({ label: t("paste"), action: pasteFiles });
  list.push({ label: t("newFolder"), action: openNewFolderModal });
  list.push({ label: t("newFile"), action: openNewFileModal });
  list.push("sep");
  list.push({ label: tr("Open in Terminal"), action: function () { if (backend) backend.open_terminal(currentPath); } });
  list.push({ label: t("refresh"), action: refresh });
  return list;
}

// The right-click moves the selection to the entry under the pointer (the preview stays).
function selectForMenu(path) {
  if (selectMode) {
    if (inSelectSet(path)) return;
    exitSelectMode();
    setSingleSelection(path);
  } else if (selectedFilePath !== path) {
    setSingleSelection(path);
  }
  updateStatusBar();
}

function fileListMenu(e) {
  const hit = entryAt(e.target);
  contextTarget = hit ? hit.entry.path : null;
  if (hit && !viewIs("downloads")) selectForMenu(contextTarget);
  let entries;
  if (viewIs("downloads")) entries = typeof downloadsMenuEntries === "function" ? downloadsMenuEntries(e) : [];
  else entries = hit ? itemMenuEntries(contextTarget) : backgroundMenuEntries();
  if (entries.length) showContextMenu(entries, e);
}

// ---- text fields ----

const TEXT_INPUT_TYPES = new Set(["text", "search", "url", "email", "password", "tel", "number"]);

function isTextField(el) {
  if (!el || !el.tagName) return false;
  if (el.tagName === "TEXTAREA") return true;
  return el.tagName === "INPUT" && TEXT_INPUT_TYPES.has(el.type);
}

function fieldSelection(field) {
  try {
    return { start: field.selectionStart, end: field.selectionEnd };
  } catch (e) {
    return { start: field.value.length, end: field.value.length };
  }
}

// Replaces the field's text between start and end, leaves the caret after the new text and
// tells the page's own handlers that the field changed.
function replaceInField(field, text, start, end) {
  field.setRangeText(text, start, end, "end");
  field.dispatchEvent(new Event("input", { bubbles: true }));
}

function inputMenu(e, field) {
  const sel = fieldSelection(field);
  const list = [];
  if (sel.end > sel.start) {
    const text = field.value.slice(sel.start, sel.end);
    const copy = function () {
      if (backend) backend.set_clipboard_text(text);
      field.focus();
    };
    list.push({ label: "Copy", action: copy });
    list.push({ label: "Cut", action: function () { copy(); replaceInField(field, "", sel.start, sel.end); } });
  }
  list.push({ label: "Paste", action: function () {
    if (!backend) return;
    backend.get_clipboard_text(function (text) {
      field.focus();
      const now = fieldSelection(field);
      replaceInField(field, typeof text === "string" ? text : "", now.start, now.end);
    });
  } });
  const menu = $("input-context-menu");
  fillMenu(menu, list);
  showMenuAt(menu, e.clientX, e.clientY);
}

function onContextMenu(e) {
  e.preventDefault();
  // The menu key opened the page's menu already (placed at the selected entry).
  if (menuKeyHeld) return;
  if (isTextField(e.target)) { hideContextMenu(); inputMenu(e, e.target); return; }
  hideInputMenu();
  if (e.target.closest("#file-list")) { fileListMenu(e); return; }
  // The Recycle Bin and pinned items handle their own right-click.
  if (e.target.closest("#context-menu, #input-context-menu, #recycle-bin-item, #quick-access-list")) return;
  hideContextMenu();
}

function wireContextMenus() {
  document.addEventListener("contextmenu", onContextMenu);
  // Pressing an entry of the text-field menu must not take the focus (and the selection) away
  // from the field.
  $("input-context-menu").addEventListener("mousedown", function (e) { e.preventDefault(); });
  // Any click outside a menu closes it; entries close it themselves.
  document.addEventListener("click", function (e) {
    if (!e.target.closest("#context-menu")) hideContextMenu();
    if (!e.target.closest("#input-context-menu")) hideInputMenu();
  }, true);
}
