// Menus by keyboard: the context menus and the dropdowns (More, drives, theme, language). Arrows,
// Home and End move, Enter or Space chooses, Escape and Tab close and give the focus back.
// State: keysLastUsed, menuOpeners (each open menu -> the element that had the focus before it).
// Others call menuIsOpen, anyMenuOpen, focusMenuItem, focusBack and focusToReturn; startup.js
// calls wireMenuKeys.
"use strict";

const MENU_ENTRIES = ".ctx-item, .menu-opt, .check-label, .dd-row, .theme-menu-item";

let keysLastUsed = false;          // the latest input came from the keyboard, not the pointer
const menuOpeners = new Map();     // open menu -> the element that had the focus before it

function menuIsOpen(menu) {
  return menu.classList.contains(menu.classList.contains("context-menu") ? "visible" : "open");
}

function allMenus() {
  return Array.prototype.slice.call(document.querySelectorAll(".context-menu, .fixed-dropdown-menu"));
}

function anyMenuOpen() { return allMenus().some(menuIsOpen); }

// The open menu the keys act on: the one holding the focus, else the one opened last.
function activeMenu() {
  const open = allMenus().filter(menuIsOpen);
  if (open.length === 0) return null;
  const focused = open.find(function (m) { return m.contains(document.activeElement); });
  if (focused) return focused;
  let latest = null;
  menuOpeners.forEach(function (opener, menu) { if (menuIsOpen(menu)) latest = menu; });
  return latest || open[open.length - 1];
}

function menuEntries(menu) {
  return Array.prototype.filter.call(menu.querySelectorAll(MENU_ENTRIES), function (el) {
    return el.getClientRects().length > 0 && el.getAttribute("aria-disabled") !== "true";
  });
}

// Focuses the entry at `index` of the menu (negative counts from the end).
function focusMenuItem(menu, index) {
  const entries = menuEntries(menu);
  if (entries.length === 0) return;
  const el = entries[(index % entries.length + entries.length) % entries.length];
  el.tabIndex = -1;
  el.focus({ preventScroll: true });
}

function closeAnyMenu(menu) {
  if (menu.classList.contains("context-menu")) menu.classList.remove("visible");
  else closeMenu(menu);
}

// Where the focus goes back to: the element itself while it can take it, else the file list.
function focusBack(el) {
  const usable = el && el.isConnected && typeof el.focus === "function" && el !== document.body &&
    el.getClientRects().length > 0 && !el.closest(".context-menu, .fixed-dropdown-menu, .custom-modal-overlay[style*='none']");
  if (usable) { el.focus({ preventScroll: true }); return; }
  const list = $("file-list");
  if (!viewIs("downloads") && list.getClientRects().length > 0) list.focus({ preventScroll: true });
}

// The element to give the focus back to later: an entry of a menu stands for what had the focus
// before that menu opened.
function focusToReturn() {
  const el = document.activeElement;
  if (!el) return null;
  const menu = el.closest(".context-menu, .fixed-dropdown-menu");
  return menu ? (menuOpeners.get(menu) || null) : el;
}

function onMenuShown(menu) {
  menuOpeners.set(menu, focusToReturn());
  menuEntries(menu).forEach(function (el) { el.tabIndex = -1; });
  if (keysLastUsed && !menu.contains(document.activeElement) && menu.id !== "input-context-menu") focusMenuItem(menu, 0);
}

function onMenuHidden(menu) {
  const opener = menuOpeners.get(menu);
  menuOpeners.delete(menu);
  // A chosen entry may have opened a dialog that took the focus: leave it there.
  const el = document.activeElement;
  if (!el || el === document.body || menu.contains(el)) focusBack(opener);
}

// True when the key was taken.
function onMenuKey(e) {
  const menu = activeMenu();
  if (!menu) return false;
  const inside = menu.contains(document.activeElement);
  const entries = menuEntries(menu);
  const at = entries.indexOf(document.activeElement && document.activeElement.closest(MENU_ENTRIES));
  let handled = true;
  switch (e.key) {
    case "ArrowDown": focusMenuItem(menu, at < 0 ? 0 : at + 1); break;
    case "ArrowUp": focusMenuItem(menu, at < 0 ? -1 : at - 1); break;
    case "Home": if (inside) focusMenuItem(menu, 0); else handled = false; break;
    case "End": if (inside) focusMenuItem(menu, -1); else handled = false; break;
    case "Enter":
    case " ":
      if (at >= 0) entries[at].click();
      else handled = false;
      break;
    case "Escape":
    case "Tab":
      closeAnyMenu(menu);
      if (inside || document.activeElement === document.body) focusBack(menuOpeners.get(menu));
      break;
    default: {
      // A letter moves to the next entry that begins with what was typed.
      const ch = typedChar(e);
      if (ch === null) { handled = false; break; }
      const i = typeAheadIndex(ch, at, entries.length, function (k) { return entries[k].textContent; });
      if (i >= 0) { focusMenuItem(menu, i); entries[i].scrollIntoView({ block: "nearest" }); }
    }
  }
  if (handled) e.preventDefault();
  return handled;
}

function noteKeyboardUsed() { keysLastUsed = true; }

function wireMenuKeys() {
  document.addEventListener("mousedown", function () { keysLastUsed = false; }, true);
  // Menus open and close in many places; their classes tell when.
  const watch = new MutationObserver(function (changes) {
    changes.forEach(function (c) {
      const menu = c.target;
      const open = menuIsOpen(menu);
      if (open && !menuOpeners.has(menu)) onMenuShown(menu);
      else if (!open && menuOpeners.has(menu)) onMenuHidden(menu);
    });
  });
  allMenus().forEach(function (m) { watch.observe(m, { attributes: true, attributeFilter: ["class"] }); });
}
