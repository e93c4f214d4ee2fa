// Ctrl+Z: undoes the last rename or move to the Recycle Bin this page did, newest first. Undo
// never replaces anything: when a name it would bring back is taken now it refuses with a message.
"use strict";

const undoStack = [];  // { kind: "rename", from, to } | { kind: "recycle", paths }
const UNDO_LIMIT = 50;
let undoBusy = false;

function pushUndo(step) {
  undoStack.push(step);
  if (undoStack.length > UNDO_LIMIT) undoStack.shift();
}

function undoRefused(name) {
  showToast("Cannot undo: \u201c" + name + "\u201d already exists");
}

function undoLast() {
  if (undoBusy || !backend) return;
  const step = undoStack.pop();
  if (!step) { showToast("Nothing to undo"); return; }
  undoBusy = true;
  const done = function () { undoBusy = false; refresh(); };
  if (step.kind === "rename") undoRename(step, done);
  else undoRecycle(step, done);
}

function undoRename(step, done) {
  const oldName = baseName(step.from);
  backend.rename_file_check(step.to, oldName, function (outcome) {
    if (outcome === "ok") showToast("Undone: rename of \u201c" + oldName + "\u201d");
    else if (outcome === "taken") undoRefused(oldName);
    else showToast("Cannot undo the rename of \u201c" + oldName + "\u201d");
    done();
  });
}

// The newest Recycle Bin item deleted from each path: the one this page put there.
function trashIdsOf(items, paths) {
  const newest = {};
  items.forEach(function (it) {
    const key = String(it.original_path).toLowerCase();
    if (!newest[key] || it.deleted >= newest[key].deleted) newest[key] = it;
  });
  const ids = [];
  paths.forEach(function (p) {
    const it = newest[String(p).toLowerCase()];
    if (it) ids.push(it.id);
  });
  return ids;
}

function undoRecycle(step, done) {
  backend.list_recycle_bin(function (list) {
    const ids = trashIdsOf(readTrashItems(list), step.paths);
    if (ids.length === 0) { showToast("Cannot undo: the items are no longer in the Recycle Bin"); done(); return; }
    backend.restore_conflicts(JSON.stringify(ids), function (conflictText) {
      const taken = Array.isArray(conflictText) ? conflictText : parseList(conflictText);
      if (taken.length > 0) { undoRefused(taken[0].name); done(); return; }
      // "skip" for every item: a name taken meanwhile keeps its item; the host never replaces.
      const decisions = {};
      ids.forEach(function (id) { decisions[id] = "skip"; });
      backend.restore_from_recycle_bin(JSON.stringify(ids), JSON.stringify(decisions), function (count) {
        const n = Number(count) || 0;
        if (n === ids.length) showToast("Undone: delete of " + n + " item(s)");
        else showToast("Undo restored " + n + " of " + ids.length + " item(s)");
        done();
      });
    });
  });
}
