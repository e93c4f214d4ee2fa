// The page-wide keyboard shortcuts of the file view; keys that move through the list go to
// listkeys.js. State: none of its own.
// Others call isLetter; startup.js calls wireKeyboard.
"use strict";

// Letters by key or, for other keyboard layouts (a Persian one, say), by physical key.
function isLetter(e, letter) {
  return String(e.key).toLowerCase() === letter || e.code === "Key" + letter.toUpperCase();
}

function isTyping() {
  const el = document.activeElement;
  return isTextField(el) || !!(el && el.isContentEditable);
}

function enterTarget() {
  return selectedFilePath === null ? null : shownEntry(selectedFilePath);
}

// F2 renames what the status bar counts. In select mode that is the set: one item is renamed
// (it becomes the single selection), several together under one numbered name.
function renameCounted() {
  if (selectMode) {
    const set = countedSelection();
    if (set.length > 1) { openRenameManyModal(set); return; }
    if (set.length === 1) { exitSelectMode(); setSingleSelection(set[0]); updateStatusBar(); }
  }
  showRenameModal();
}

// Each row: does the event match, and what it does. `always` rows act whenever the page is not
// in a text field; the others need the file view with no dialog open. A row with `when` acts
// (and cancels the browser's default) only when that test passes.
const KEY_ROWS = [
  { ctrl: true, letter: "c", run: function () { copySelected(); } },
  { ctrl: true, letter: "x", run: function () { cutSelected(); } },
  { ctrl: true, letter: "v", run: function () { if (clipboard.files.length > 0) pasteFiles(); } },
  { ctrl: true, letter: "z", run: function () { undoLast(); } },
  { ctrl: true, letter: "y", run: function () { redoLast(); } },
  { ctrl: true, key: "=", run: function () { stepIconSize(1); } },
  { ctrl: true, key: "+", run: function () { stepIconSize(1); } },
  { ctrl: true, key: "-", run: function () { stepIconSize(-1); } },
  { ctrl: true, shift: true, letter: "z", run: function () { redoLast(); } },
  { ctrl: true, letter: "f", run: function () { $("search-box").focus(); } },
  { ctrl: true, letter: "l", run: function () { openAddressEditor(); } },
  { key: "F4", run: function () { openAddressEditor(); } },
  { ctrl: true, shift: true, letter: "n", run: function () { openNewFolderModal(); } },
  { key: "Delete", shift: false, run: function () { deleteSelected(false); } },
  { key: "Delete", shift: true, run: function () { deleteSelected(true); } },
  { key: "F2", run: function () { renameCounted(); } },
  { key: "F5", run: function () { refresh(); } },
  { key: "Backspace", run: function () { navigateUp(); } },
  { key: "Enter", when: function () { return !focusOnControl() && enterTarget() !== null; }, run: function () { openEntry(enterTarget()); } },
  { alt: true, key: "ArrowLeft", when: function () { return true; }, run: function () { navigateBack(); } },
  { alt: true, key: "ArrowRight", when: function () { return true; }, run: function () { navigateForward(); } },
  { alt: true, key: "ArrowUp", when: function () { return true; }, run: function () { navigateUp(); } },
];

function rowMatches(row, e) {
  const ctrl = e.ctrlKey || e.metaKey;
  if (ctrl !== !!row.ctrl || e.altKey !== !!row.alt) return false;
  // Letter rows name their Shift state; other rows without one take Shift either way.
  const shift = row.letter ? !!row.shift : row.shift;
  if (shift !== undefined && e.shiftKey !== shift) return false;
  return row.letter ? isLetter(e, row.letter) : e.key === row.key;
}

function onKeyDown(e) {
  if (e.key === "Escape") { exitSelectMode(); return; }
  // Reloading would throw away the whole page state, also while typing.
  if (e.key === "F5") e.preventDefault();
  if (handleTabKey(e) || handlePaneKey(e)) return;
  if (isTyping()) return;
  if (viewIs("trash")) { if (!anyModalOpen()) onRecycleBinKey(e); return; }
  const ctrl = e.ctrlKey || e.metaKey;
  if (ctrl && !e.altKey && !e.shiftKey && isLetter(e, "a")) {
    e.preventDefault();
    if (!viewIs("downloads") && entryCount() > 0) selectAllShown();
    return;
  }
  // "?" would otherwise start a jump to a name.
  if ((e.key === "F1" || e.key === "?") && !ctrl && !e.altKey) {
    e.preventDefault();
    if (!viewIs("downloads") && !anyModalOpen()) openShortcutList();
    return;
  }
  // In the downloads view a pasted link is a download to add.
  if (viewIs("downloads") && ctrl && !e.altKey && !e.shiftKey && isLetter(e, "v") && !anyModalOpen()) {
    e.preventDefault();
    pasteDownloadLink();
    return;
  }
  if (handleListKey(e)) return;
  const row = KEY_ROWS.find(function (r) { return rowMatches(r, e); });
  if (!row) return;
  const open = !viewIs("downloads") && !anyModalOpen();
  if (row.when) {
    if (!open || !row.when()) return;
    e.preventDefault();
    row.run();
    return;
  }
  e.preventDefault();
  if (open) row.run();
}

// Sidebar entries are reached with Tab, in their place in the layout, and act on Enter or
// Space as on a click. Pinned folders come and go, so new entries are made reachable as they come.
function makeKeyClickable(container, selector) {
  const mark = function () {
    container.querySelectorAll(selector).forEach(function (el) { if (el.tabIndex < 0) el.tabIndex = 0; });
  };
  mark();
  new MutationObserver(mark).observe(container, { childList: true, subtree: true });
  container.addEventListener("keydown", function (e) {
    if ((e.key !== "Enter" && e.key !== " ") || e.ctrlKey || e.altKey || e.metaKey) return;
    const el = e.target.closest(selector);
    if (!el || e.target !== el) return;
    e.preventDefault();
    el.click();
  });
}

function wireKeyboard() {
  makeKeyClickable($("sidebar"), ".sidebar-item");
  wireIconSizes();
  wireColumnWidths();
}
