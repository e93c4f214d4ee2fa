// Ctrl+Z: undoes the last rename, move, copy, move to the Recycle Bin or unpin from Quick
// access this page did, newest first. Undo never replaces anything (a name taken now refuses with a message); a copy is undone
// by moving what it made to the Recycle Bin. State: undoStack, undoBusy.
// Others call pushUndo after each such operation, and undoLast (keyboard.js).
"use strict";

// { kind: "rename", from, to } | { kind: "recycle", paths } | { kind: "move" or "copy", from: [], to: [] }
// | { kind: "unpin", path } (for a move and a copy, the sources and the paths the paste gave
// them, in step)
const undoStack = [];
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
  else if (step.kind === "copy") undoCopy(step, done);
  else if (step.kind === "move") undoMove(step, done);
  else if (step.kind === "unpin") undoUnpin(step, done);
  else if (step.kind === "renameMany") undoRenameMany(step, done);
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

// Pins the folder again (at the end of the list); the host ignores it when it is pinned already.
function undoUnpin(step, done) {
  backend.pin_folder(step.path, function () {
    showToast("Undone: unpin of \u201c" + pinLabel(step.path) + "\u201d");
    done();
  });
}

function undoCopy(step, done) {
  startDeleteJob(step.to, false, function (result) {
    if (result && result.count > 0) showToast("Undone: copy of " + result.count + " item(s)");
    else showToast("Cannot undo the copy");
    done();
  });
}

// Each moved item goes back to the folder it came from, under its old name. The paste is asked
// to skip any name that is taken: it never replaces.
function undoMove(step, done) {
  const groups = [];
  step.from.forEach(function (from, i) {
    const folder = parentPath(from);
    let g = groups.find(function (x) { return x.folder === folder; });
    if (!g) groups.push(g = { folder: folder, items: [] });
    g.items.push({ from: from, to: step.to[i] });
  });
  let moved = 0;
  const next = function () {
    const g = groups.shift();
    if (!g) {
      if (moved > 0) showToast("Undone: move of " + moved + " item(s)");
      done();
      return;
    }
    const tos = g.items.map(function (it) { return it.to; });
    backend.paste_conflicts(JSON.stringify(tos), g.folder, function (text) {
      const taken = Array.isArray(text) ? text : parseList(text);
      const renamed = g.items.filter(function (it) { return baseName(it.to) !== baseName(it.from); });
      if (taken.length > 0) {
        undoRefused(taken[0].name);
        done();
        return;
      }
      startPasteJob(JSON.stringify(tos), "cut", g.folder, {}, function (result) {
        if (!result) { done(); return; }
        moved += result.placedAs.length;
        // Items that had to take a new name where they went get their old one back.
        const back = renamed.filter(function (it) {
          return result.placedFrom.indexOf(it.to) >= 0;
        });
        const renameNext = function () {
          const it = back.shift();
          if (!it) { next(); return; }
          const here = g.folder.replace(/\\$/, "") + "\\" + baseName(it.to);
          backend.rename_file_check(here, baseName(it.from), function (outcome) {
            if (outcome === "taken") undoRefused(baseName(it.from));
            renameNext();
          });
        };
        renameNext();
      });
    });
  };
  next();
}
