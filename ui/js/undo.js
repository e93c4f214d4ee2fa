// Ctrl+Z: undoes the last rename, move, copy, move to the Recycle Bin or unpin from Quick
// access this page did, newest first. Undo never replaces anything (a name taken now refuses with a message); a copy is undone
// by moving what it made to the Recycle Bin. Ctrl+Y (or Ctrl+Shift+Z) does again what Ctrl+Z
// undid, newest first, until the user does something new. State: undoStack, redoStack, undoBusy.
// Others call pushUndo after each such operation, and undoLast and redoLast (keyboard.js).
"use strict";

// { kind: "rename", from, to } | { kind: "recycle", paths } | { kind: "move" or "copy", from: [], to: [] }
// | { kind: "unpin", path } (for a move and a copy, the sources and the paths the paste gave
// them, in step)
const undoStack = [];
const redoStack = [];
const UNDO_LIMIT = 50;
let undoBusy = false;

function keepUndoable(step) {
  undoStack.push(step);
  if (undoStack.length > UNDO_LIMIT) undoStack.shift();
}

// Something new was done: what was undone before can no longer be done again.
function pushUndo(step) {
  keepUndoable(step);
  redoStack.length = 0;
}

function undoRefused(name) {
  showToast("Cannot undo: \u201c" + name + "\u201d already exists");
}

function undoLast() {
  if (undoBusy || !backend) return;
  const step = undoStack.pop();
  if (!step) { showToast(tr("Nothing to undo")); return; }
  undoBusy = true;
  // `ok`: the step was undone (in part at least), so Ctrl+Y may do it again.
  const done = function (ok) {
    undoBusy = false;
    if (ok) redoStack.push(step);
    refresh();
  };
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
    done(outcome === "ok");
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
        done(n > 0);
      });
    });
  });
}

// Pins the folder again (at the end of the list); the host ignores it when it is pinned already.
function undoUnpin(step, done) {
  backend.pin_folder(step.path, function () {
    showToast("Undone: unpin of \u201c" + pinLabel(step.path) + "\u201d");
    done(true);
  });
}

function undoCopy(step, done) {
  startDeleteJob(step.to, false, function (result) {
    if (result && result.count > 0) showToast("Undone: copy of " + result.count + " item(s)");
    else showToast("Cannot undo the copy");
    done(!!result && result.count > 0);
  });
}

// Each moved item goes back to the folder it came from, under its old name. The paste is asked
// to skip any name that is taken: it never replaces.
// The step's items as [{ folder, items }], by the folder `folderOf(from, to)` names, in step
// order; `item(from, to)` is what each group holds.
function groupByFolder(step, folderOf, item) {
  const groups = [];
  step.from.forEach(function (from, i) {
    const folder = folderOf(from, step.to[i]);
    let g = groups.find(function (x) { return x.folder === folder; });
    if (!g) groups.push(g = { folder: folder, items: [] });
    g.items.push(item(from, step.to[i]));
  });
  return groups;
}

function undoMove(step, done) {
  const groups = groupByFolder(step, function (from) { return parentPath(from); },
    function (from, to) { return { from: from, to: to }; });
  let moved = 0;
  const next = function () {
    const g = groups.shift();
    if (!g) {
      if (moved > 0) showToast("Undone: move of " + moved + " item(s)");
      done(moved > 0);
      return;
    }
    const tos = g.items.map(function (it) { return it.to; });
    backend.paste_conflicts(JSON.stringify(tos), g.folder, function (text) {
      const taken = Array.isArray(text) ? text : parseList(text);
      const renamed = g.items.filter(function (it) { return baseName(it.to) !== baseName(it.from); });
      if (taken.length > 0) {
        undoRefused(taken[0].name);
        done(moved > 0);
        return;
      }
      startPasteJob(JSON.stringify(tos), "cut", g.folder, {}, function (result) {
        if (!result) { done(moved > 0); return; }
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

// ---- redo ----

function redoRefused(name) {
  showToast("Cannot redo: \u201c" + name + "\u201d already exists");
}

function redoLast() {
  if (undoBusy || !backend) return;
  const step = redoStack.pop();
  if (!step) { showToast(tr("Nothing to redo")); return; }
  undoBusy = true;
  // `again`: the step as it now stands done (a paste done again may place items anew), or null.
  const done = function (again) {
    undoBusy = false;
    if (again) keepUndoable(again);
    refresh();
  };
  if (step.kind === "rename") redoRename(step, done);
  else if (step.kind === "renameMany") redoRenameMany(step, done);
  else if (step.kind === "copy" || step.kind === "move") redoPaste(step, done);
  else if (step.kind === "unpin") redoUnpin(step, done);
  else redoRecycle(step, done);
}

function redoRename(step, done) {
  const newName = baseName(step.to);
  backend.rename_file_check(step.from, newName, function (outcome) {
    if (outcome === "ok") showToast("Redone: rename of \u201c" + baseName(step.from) + "\u201d");
    else if (outcome === "taken") redoRefused(newName);
    else showToast("Cannot redo the rename of \u201c" + baseName(step.from) + "\u201d");
    done(outcome === "ok" ? step : null);
  });
}

function redoRenameMany(step, done) {
  backend.rename_items(JSON.stringify(step.from), JSON.stringify(step.to.map(baseName)), function (text) {
    const result = readManyOutcome(text);
    if (result.outcome === "ok") showToast("Redone: rename of " + step.from.length + " item(s)");
    else if (result.outcome === "taken") redoRefused(result.name);
    else showToast("Cannot redo the rename of " + step.from.length + " item(s)");
    done(result.outcome === "ok" ? step : null);
  });
}

function redoUnpin(step, done) {
  backend.unpin_folder(step.path);
  showToast("Redone: unpin of \u201c" + pinLabel(step.path) + "\u201d");
  done(step);
}

// The items go to the Recycle Bin again; the job's own toast tells how many.
function redoRecycle(step, done) {
  startDeleteJob(step.paths, false, function (result) {
    done(result && result.count > 0 ? step : null);
  });
}

// The items are copied or moved again into the folders they went to, a folder at a time. A
// name that is taken there now refuses: redo never replaces.
function redoPaste(step, done) {
  const groups = groupByFolder(step, function (from, to) { return parentPath(to); }, function (from) { return from; });
  const again = { kind: step.kind, from: [], to: [] };
  const finish = function () { done(again.from.length > 0 ? again : null); };
  const next = function () {
    const g = groups.shift();
    if (!g) { finish(); return; }
    const sources = JSON.stringify(g.items);
    backend.paste_conflicts(sources, g.folder, function (text) {
      const taken = Array.isArray(text) ? text : parseList(text);
      if (taken.length > 0) { redoRefused(taken[0].name); finish(); return; }
      startPasteJob(sources, step.kind === "move" ? "cut" : "copy", g.folder, {}, function (result) {
        if (!result) { finish(); return; }
        again.from = again.from.concat(result.placedFrom);
        again.to = again.to.concat(result.placedAs);
        next();
      });
    });
  };
  next();
}
