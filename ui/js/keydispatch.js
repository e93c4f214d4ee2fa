// The page's one keyboard dispatcher. A key goes through the layers from the top down and stops
// at the first that takes it: the open dialog, the open menu, the paste conflict prompt, then the
// view. A menu opened over a dialog (a dropdown in Settings, a field's edit menu) lies above it,
// so the dialog lets such keys through to the menu. The view's keys come last, in the bubbling
// phase, after the focused field's own handlers.
// State: none of its own. startup.js calls wireKeyDispatch.
"use strict";

// Each layer: does it take the key (it has then acted, and the key goes no further).
const KEY_LAYERS = [
  function dialogLayer(e) { return !anyMenuOpen() && onDialogKey(e); },
  function menuLayer(e) { return onMenuKey(e); },
  function conflictLayer(e) { return onConflictKey(e); },
];

function dispatchKey(e) {
  noteKeyboardUsed();
  for (const layer of KEY_LAYERS) {
    if (layer(e)) { e.stopPropagation(); return; }
  }
}

function wireKeyDispatch() {
  document.addEventListener("keydown", dispatchKey, true);
  document.addEventListener("keydown", onKeyDown);
}
