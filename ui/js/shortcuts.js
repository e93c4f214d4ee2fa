// The keyboard shortcut list (F1 or "?"): every key the page answers, with what it does.
// State: none. Others call openShortcutList; keyboard.js binds it.
"use strict";

// [keys, what they do], in the order the list shows them.
const SHORTCUTS = [
  ["Ctrl+C, Ctrl+X, Ctrl+V", "copy, cut, paste the selected items"],
  ["Delete, Shift+Delete", "delete to the Recycle Bin (asks first), delete permanently"],
  ["F2", "rename (several selected: one name, numbered)"],
  ["Ctrl+Shift+N", "new folder"],
  ["Ctrl+A", "select everything shown"],
  ["Ctrl+F, Ctrl+L, F4", "search box, typed address"],
  ["Enter", "open the selected item"],
  ["Backspace, Alt+Up", "up one folder"],
  ["Alt+Left, Alt+Right", "back, forward"],
  ["F5", "refresh"],
  ["Ctrl+T, Ctrl+W, Ctrl+Shift+T", "new tab, close tab, reopen the last closed tab"],
  ["Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+1…9", "next, previous, n-th tab (9: the last)"],
  ["middle-click a folder", "open it in a background tab"],
  ["F3, F6", "split view on and off, the other pane"],
  ["Ctrl+Z", "undo the last rename, move, copy or delete to the Recycle Bin"],
  ["Ctrl+Y, Ctrl+Shift+Z", "redo what Ctrl+Z undid"],
  ["arrows, Home, End, PageUp, PageDown", "move the selection (Shift extends it)"],
  ["letters", "jump to the next entry whose name starts with them"],
  ["Shift+F10, Menu key", "the context menu of the selection"],
  ["mouse Back/Forward buttons", "back, forward"],
  ["Escape", "close a menu or dialog, leave select mode"],
  ["Ctrl+=, Ctrl+-, Ctrl+wheel", "larger, smaller icons"],
  ["F1, ?", "this list of shortcuts"],
];

function openShortcutList() {
  fillKeyRows($("shortcuts-body"), SHORTCUTS, "prop-row shortcut-row");
  hideContextMenu();
  openModal("shortcuts-modal");
}
