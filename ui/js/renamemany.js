// Renaming several items at once (F2 with several selected): one name, numbered in the order the
// items are shown ("name (1).ext", "name (2).ext"), each keeping its own extension; all of them
// are renamed or none. The rename dialog serves it. State: renameMany (the items, in shown order,
// while the dialog renames several), renamedMany (the set being renamed, for the listing that
// comes before the answer).
// Others call openRenameManyModal and submitRenameMany (dialogs.js), undoRenameMany (undo.js).
"use strict";

let renameMany = null;
let renamedMany = null;

function inShownOrder(paths) {
  const found = [];
  findShownPaths(paths, function (i, path) { found.push([i, path]); });
  found.sort(function (a, b) { return a[0] - b[0]; });
  return found.map(function (f) { return f[1]; });
}

// The extension an item keeps: a folder's name has none.
function keptExtension(path) {
  const entry = shownEntry(path);
  return entry && entry.is_dir ? "" : nameExtension(baseName(path));
}

function clearRenameMany() { renameMany = null; }

function openRenameManyModal(paths) {
  if (refusedInArchive()) return;
  const items = inShownOrder(paths).filter(function (p) { return !isDriveRoot(p); });
  if (items.length < 2) { showToast("No file selected"); return; }
  const first = baseName(items[0]);
  const ext = keptExtension(items[0]);
  takeRenameExtChoice();
  $("rename-input").value = first.slice(0, first.length - ext.length);
  $("rename-ext-input").value = ext;
  $("rename-title").textContent = "Rename " + items.length + " items";
  showRenameError("");
  setRenameTarget(null);
  renameMany = items;
  hideContextMenu();
  openModal("rename-modal");
}

// The new names: the typed name with " (n)" and each item's extension (or the typed one).
function numberedNames(items, name, typedExt) {
  return items.map(function (p, i) {
    return name + " (" + (i + 1) + ")" + (typedExt === null ? keptExtension(p) : typedExt);
  });
}

function siblingPath(path, name) { return path.slice(0, path.lastIndexOf("\\") + 1) + name; }

function readManyOutcome(text) {
  try {
    const o = JSON.parse(text);
    return o && typeof o === "object" ? o : {};
  } catch (e) {
    return {};
  }
}

function submitRenameMany() {
  const items = renameMany;
  const nameField = $("rename-input");
  const name = nameField.value.trim();
  if (refuseName(name, nameField)) return;
  let typedExt = null;
  if (renameExtEnabled) {
    typedExt = $("rename-ext-input").value.trim();
    if (typedExt && typedExt[0] !== ".") typedExt = "." + typedExt;
  }
  const names = numberedNames(items, name, typedExt);
  const culprit = typedExt && nameRefusal(name) === null ? $("rename-ext-input") : nameField;
  if (names.some(function (n) { return refuseName(n, culprit); })) return;
  if (!backend) { closeRenameModal(); return; }
  const to = items.map(function (p, i) { return siblingPath(p, names[i]); });
  // Set before the call: the host shows the folder again before it answers.
  renamedMany = { from: items, to: to };
  setRenameBusy(true);
  backend.rename_items(JSON.stringify(items), JSON.stringify(names), function (text) {
    setRenameBusy(false);
    const result = readManyOutcome(text);
    if (result.outcome !== "ok") {
      renamedMany = null;
      if (result.outcome === "refused") { closeRenameModal(); return; }
      const why = result.outcome === "taken" ? 'There is already an item named "' + result.name + '" in this folder.'
        : result.outcome === "invalid" ? t(nameRefusal(String(result.name)) || "badName")
        : "Could not rename the items.";
      showRenameError(why);
      shakeField(culprit);
      culprit.focus();
      return;
    }
    pushUndo({ kind: "renameMany", from: items, to: to });
    closeRenameModal();
    showToast("Renamed " + items.length + " item(s)");
    const folder = currentPath;
    setTimeout(function () { if (currentPath === folder && !viewIs("downloads")) refresh(); }, RENAME_REFRESH_MS);
  });
}

// A listing after the rename: the set follows its items to their new names.
function followRenamedSet() {
  const moved = renamedMany;
  if (!moved || !selectMode) return;
  renamedMany = null;
  const now = new Map(moved.from.map(function (p, i) { return [p, moved.to[i]]; }));
  setSelectSet(selectedFiles.map(function (p) { return now.get(p) || p; }));
}

// Undo gives every item its old name back, again all or none.
function undoRenameMany(step, done) {
  const oldNames = step.from.map(baseName);
  backend.rename_items(JSON.stringify(step.to), JSON.stringify(oldNames), function (text) {
    const result = readManyOutcome(text);
    if (result.outcome === "ok") showToast("Undone: rename of " + step.from.length + " item(s)");
    else if (result.outcome === "taken") undoRefused(result.name);
    else showToast("Cannot undo the rename of " + step.from.length + " item(s)");
    done(result.outcome === "ok");
  });
}
