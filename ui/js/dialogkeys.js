// Dialogs by keyboard: on opening, each dialog gives the focus to its first field (or its main
// button); Enter in a field submits, Escape cancels, Tab stays inside, and on closing the focus
// goes back. The paste question handles its own keys. State: the open dialogs, each one's return.
// Others call dialogOpened and dialogClosed (shell.js's openModal/closeModal); startup.js calls
// wireDialogKeys.
"use strict";

function clickOf(id) { return function () { $(id).click(); }; }
function closerOf(id) { return function () { closeModal(id); }; }

// Per dialog: the element to focus (an id, or a function giving the element), what Enter in a
// field does (null: nothing) and what Escape does.
const DIALOG_KEYS = {
  "rename-modal": { focus: "rename-input", enter: submitRename, escape: closeRenameModal },
  "newfolder-modal": { focus: "newfolder-input", enter: clickOf("newfolder-create-btn"), escape: closerOf("newfolder-modal") },
  "newfile-modal": { focus: "newfile-input", enter: clickOf("newfile-create-btn"), escape: closerOf("newfile-modal") },
  "extract-modal": { focus: "extract-input", enter: clickOf("extract-submit-btn"), escape: function () { closeExtractModal(); } },
  "compress-modal": { focus: "compress-name", enter: clickOf("compress-submit-btn"), escape: function () { closeCompressModal(); } },
  "password-modal": { focus: "password-input", enter: clickOf("password-submit-btn"), escape: function () { closePasswordModal(); } },
  "properties-modal": { focus: function () { return document.querySelector("#properties-modal .modal-x"); }, enter: null, escape: closerOf("properties-modal") },
  // A deletion that cannot be undone starts on Cancel, so Enter alone never destroys anything.
  "delete-confirm-modal": {
    focus: function () {
      const undoable = deleteConfirmAction === "delete" && pendingDelete && !pendingDelete.permanent;
      return undoable ? $("delete-confirm-btn") : document.querySelector('#delete-confirm-modal [data-close="delete"]');
    },
    enter: null, escape: cancelDelete,
  },
  "shortcuts-modal": { focus: function () { return document.querySelector("#shortcuts-modal .modal-x"); }, enter: null, escape: closerOf("shortcuts-modal") },
  "sort-modal": { focus: "sort-apply-btn", enter: applySort, escape: closerOf("sort-modal") },
  "settings-modal": { focus: "theme-btn", enter: null, escape: closeSettingsModal },
  "download-overlay": {
    focus: function () { return $("dl-url").value ? $("dl-filename") : $("dl-url"); },
    enter: onDlEnter, escape: closerOf("download-overlay"),
  },
  "dl-newfolder-modal": { focus: "dl-newfolder-input", enter: clickOf("dl-newfolder-create-btn"), escape: closerOf("dl-newfolder-modal") },
  "dl-limit-modal": { focus: function () { return $("dl-limit-value").disabled ? $("dl-limit-on") : $("dl-limit-value"); }, enter: clickOf("dl-limit-apply-btn"), escape: closerOf("dl-limit-modal") },
};

const openDialogs = [];            // ids of the open dialogs, the latest last
const dialogReturns = new Map();   // dialog id -> element to focus when it closes

function dialogShown(id) { return $(id).style.display === "flex"; }

// Called when a dialog overlay is shown; a dialog shown again while open keeps its state.
function dialogOpened(id) {
  if (openDialogs.indexOf(id) >= 0) return;
  openDialogs.push(id);
  dialogReturns.set(id, focusToReturn());
  const keys = DIALOG_KEYS[id];
  if (!keys) return;
  const el = typeof keys.focus === "function" ? keys.focus() : $(keys.focus);
  if (!el) return;
  el.focus({ preventScroll: true });
  if (isTextField(el)) el.select();
}

function dialogClosed(id) {
  const at = openDialogs.indexOf(id);
  if (at < 0) return;
  openDialogs.splice(at, 1);
  const back = dialogReturns.get(id);
  dialogReturns.delete(id);
  const el = document.activeElement;
  if (!el || el === document.body || $(id).contains(el)) {
    if (openDialogs.length > 0) focusFirstIn(openDialogs[openDialogs.length - 1], back);
    else focusBack(back);
  }
}

// Back into the dialog below a closed one: the element that had the focus there, else its first control.
function focusFirstIn(id, back) {
  if (back && $(id).contains(back)) { back.focus({ preventScroll: true }); return; }
  const stops = dialogStops($(id));
  if (stops.length) stops[0].focus({ preventScroll: true });
}

function dialogStops(overlay) {
  return Array.prototype.filter.call(
    overlay.querySelectorAll("button, input, select, textarea, [tabindex]:not([tabindex='-1'])"),
    function (el) { return !el.disabled && el.getClientRects().length > 0; });
}

function topDialog() {
  for (let i = openDialogs.length - 1; i >= 0; i--) {
    if (dialogShown(openDialogs[i])) return openDialogs[i];
    dialogClosed(openDialogs[i]);   // hidden without closeModal
  }
  return null;
}

// True when the key was taken.
function onDialogKey(e) {
  const id = topDialog();
  if (!id || id === "paste-conflict-modal") return false;
  const keys = DIALOG_KEYS[id];
  const overlay = $(id);
  const el = document.activeElement;
  if (e.key === "Escape") {
    e.preventDefault();
    if (keys) keys.escape();
    else closeModal(id);
    return true;
  } else if (e.key === "Enter" && !e.ctrlKey && !e.altKey && !e.metaKey) {
    // A focused button or check box acts for itself.
    const inField = isTextField(el) && overlay.contains(el);
    const nowhere = !el || el === document.body || el === overlay;
    if (!keys || !keys.enter || !(inField || nowhere)) return false;
    e.preventDefault();
    keys.enter();
    return true;
  } else if (e.key === "Tab") {
    const stops = dialogStops(overlay);
    if (stops.length === 0) return false;
    const at = stops.indexOf(el);
    const next = at < 0 ? 0 : (at + (e.shiftKey ? stops.length - 1 : 1)) % stops.length;
    e.preventDefault();
    stops[next].focus();
  }
  return false;
}

function wireDialogKeys() {
  // The sort options are reached with Tab and chosen with Enter or Space.
  document.querySelectorAll("#sort-modal .sort-option").forEach(function (o) {
    o.tabIndex = 0;
    o.addEventListener("keydown", function (e) {
      if (e.key !== "Enter" && e.key !== " ") return;
      e.preventDefault();
      o.click();
    });
  });
}
