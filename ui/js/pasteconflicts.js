// The question a paste asks for each item whose name is already taken in the destination:
// Replace, Skip or Keep both, optionally for all remaining ones; Cancel ends the paste before
// anything is written. State: conflictQueue while asking.
// Others (paste, restore, extraction) call askPasteConflicts and conflictOpen; startup.js calls
// wirePasteConflicts.
"use strict";

let conflictQueue = null;   // { list, index, decisions, all, done, returnFocus } while asking

function conflictOpen() { return conflictQueue !== null; }

function describeConflictSide(isDir, size, modified) {
  const kind = isDir ? t("conflictFolderKind") : fmtBytes(size);
  return kind + "  \u2022  " + fmtDate(modified);
}

function showConflict() {
  const q = conflictQueue;
  const c = q.list[q.index];
  const name = String(c.name);
  $("paste-conflict-title").textContent = t("conflictTitle");
  $("paste-conflict-count").textContent = q.list.length > 1
    ? t("conflictCount").replace("{n}", q.index + 1).replace("{total}", q.list.length) : "";
  $("paste-conflict-text").textContent = t(c.target_is_dir ? "conflictFolder" : "conflictFile").replace("{name}", name);
  $("paste-conflict-new-label").textContent = t(q.newLabel || "conflictNew");
  $("paste-conflict-old-label").textContent = t("conflictOld");
  $("paste-conflict-new").textContent = describeConflictSide(c.is_dir, c.size, c.modified);
  $("paste-conflict-old").textContent = describeConflictSide(c.target_is_dir, c.target_size, c.target_modified);
  $("paste-conflict-note").textContent = !c.target_is_dir ? "" : t(c.is_dir ? "conflictFolderNote" : "conflictFolderGoes");
  $("paste-conflict-all-text").textContent = t("conflictAll");
  $("paste-conflict-all-row").hidden = q.index >= q.list.length - 1;
  $("paste-conflict-cancel").textContent = t("cancel");
  $("paste-conflict-skip").textContent = t("skip");
  $("paste-conflict-keep").textContent = t("keepBoth");
  $("paste-conflict-replace").textContent = t("replace");
  openModal("paste-conflict-modal");
  // The safe answer has the focus, so Enter keeps both and never replaces by accident.
  $("paste-conflict-keep").focus();
}

function finishConflicts(decisions) {
  const q = conflictQueue;
  conflictQueue = null;
  closeModal("paste-conflict-modal");
  if (q.returnFocus && typeof q.returnFocus.focus === "function") q.returnFocus.focus();
  q.done(decisions);
}

// Records the answer for the current item (and, when asked to, for every later one) and moves on.
function answerConflict(decision) {
  const q = conflictQueue;
  if (!q) return;
  if ($("paste-conflict-all").checked) q.all = decision;
  q.decisions[q.list[q.index].source] = decision;
  for (q.index++; q.all && q.index < q.list.length; q.index++) q.decisions[q.list[q.index].source] = q.all;
  if (q.index >= q.list.length) finishConflicts(q.decisions);
  else showConflict();
}

function cancelConflicts() {
  if (conflictQueue) finishConflicts(null);
}

// Asks about each conflict in turn; `done` receives the decisions by source path, or null
// when the user cancelled. Without conflicts it answers at once. `newLabel` is the string key
// naming the incoming side (the pasted item unless given).
function askPasteConflicts(list, done, newLabel) {
  if (!Array.isArray(list) || list.length === 0) { done({}); return; }
  conflictQueue = { list: list, index: 0, decisions: {}, all: null, done: done, returnFocus: document.activeElement,
    newLabel: newLabel };
  $("paste-conflict-all").checked = false;
  showConflict();
}

// Escape cancels, Enter answers with the focused button (Keep both unless the user moved the
// focus); Tab stays inside the dialog. Nothing reaches the page's own shortcuts meanwhile.
// True when the key was taken: every key is while the prompt is open.
function onConflictKey(e) {
  if (!conflictOpen()) return false;
  const modal = $("paste-conflict-modal");
  if (e.key === "Escape") {
    e.preventDefault();
    cancelConflicts();
  } else if (e.key === "Enter") {
    e.preventDefault();
    const focused = document.activeElement;
    if (focused && focused.tagName === "BUTTON" && modal.contains(focused)) focused.click();
    else answerConflict("keep_both");
  } else if (e.key === "Tab") {
    const stops = Array.prototype.filter.call(modal.querySelectorAll("button, input"),
      function (el) { return el.offsetParent !== null; });
    const at = stops.indexOf(document.activeElement);
    const next = at < 0 ? 0 : (at + (e.shiftKey ? stops.length - 1 : 1)) % stops.length;
    e.preventDefault();
    stops[next].focus();
  }
  return true;
}

function wirePasteConflicts() {
  $("paste-conflict-replace").addEventListener("click", function () { answerConflict("replace"); });
  $("paste-conflict-skip").addEventListener("click", function () { answerConflict("skip"); });
  $("paste-conflict-keep").addEventListener("click", function () { answerConflict("keep_both"); });
  $("paste-conflict-cancel").addEventListener("click", cancelConflicts);
  // A click on the backdrop closes every dialog; here it counts as Cancel.
  $("paste-conflict-modal").addEventListener("click", function (e) {
    if (e.target === $("paste-conflict-modal")) cancelConflicts();
  });
}
