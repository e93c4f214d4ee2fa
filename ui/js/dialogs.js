// Dialogs of the file view: rename, new folder, new file, the delete confirmation (also for
// emptying the Recycle Bin), properties and sort. The settings dialog is in settings.js.
// State: the rename target, the pending delete or confirmation, the properties request.
// Others call the open functions of each dialog, openConfirmModal and baseName; startup.js
// connects properties_ready here.
"use strict";

const RENAME_REFRESH_MS = 200;
const SHAKE_MS = 400;

let renameTarget = null;
let renameExtEnabled = false;
let pendingDelete = null;
let deleteConfirmAction = "delete";
let pendingConfirm = null;

function baseName(path) {
  const s = String(path);
  return s.slice(s.lastIndexOf("\\") + 1);
}

// A final dot and the characters after it that hold no dot or slash; "" when there is none.
function nameExtension(name) {
  const m = /\.[^./]+$/.exec(name);
  return m ? m[0] : "";
}

// True for a name Windows keeps for a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with the
// superscripts ¹ ² ³), in any case: the name up to its first dot, spaces before the dot dropped.
function isReservedDeviceName(name) {
  const stem = name.split(".")[0].replace(/ +$/, "");
  return /^(CON|PRN|AUX|NUL|(COM|LPT)[1-9\u00B9\u00B2\u00B3])$/i.test(stem);
}

// Why a typed name cannot be used ("emptyName", "badName" or "reservedName"), or null. Windows
// refuses these names, and a name holding a separator or ".." would reach outside the folder shown.
// The host checks names by the same rules.
function nameRefusal(name) {
  if (name === "") return "emptyName";
  if (name === "." || name === ".." || /[\\/:*?"<>|\x00-\x1f]/.test(name) || /[ .]$/.test(name)) return "badName";
  if (isReservedDeviceName(name)) return "reservedName";
  return null;
}

// Refuses the name in `field` with a shake and a toast; true when it was refused.
function refuseName(name, field) {
  const why = nameRefusal(name);
  if (why === null) return false;
  shakeField(field);
  showToast(t(why));
  return true;
}

// ---- rename ----

// The path to rename: the single selection, else the entry the item menu named, as long as it
// is one of the entries shown.
function renameSubject() {
  const target = shownSelection() || (renameTarget !== null && shownEntry(renameTarget) ? renameTarget : null);
  return target !== null && !isDriveRoot(target) ? target : null;
}

function showRenameModal() {
  if (refusedInArchive()) return;
  const target = renameSubject();
  if (!target) { showToast("No file selected"); return; }
  const name = baseName(target);
  const ext = nameExtension(name);
  takeRenameExtChoice();
  $("rename-input").value = name.slice(0, name.length - ext.length);
  $("rename-ext-input").value = ext;
  showRenameError("");
  $("rename-title").textContent = "Rename";
  clearRenameMany();
  renameTarget = target;
  hideContextMenu();
  openModal("rename-modal");
}

function setRenameTarget(path) { renameTarget = path; }
function setRenameBusy(busy) { renameBusy = busy; }
// The "change the extension too" box, read as the dialog opens.
function takeRenameExtChoice() {
  renameExtEnabled = $("rename-ext-check").checked;
  $("rename-ext-group").style.display = renameExtEnabled ? "" : "none";
  return renameExtEnabled;
}

function closeRenameModal() {
  closeModal("rename-modal");
  renameTarget = null;
  clearRenameMany();
}

// The line under the fields that says why the host refused the name ("" hides it).
function showRenameError(text) {
  const line = $("rename-error");
  line.textContent = text;
  line.hidden = text === "";
}

// Why the host did not rename, as the user reads it under the name; null closes the dialog
// ("ok", or "refused": the host has shown its own message).
function renameFailureText(outcome, newName, target) {
  if (outcome === "taken") return 'There is already an item named "' + newName + '" in this folder.';
  if (outcome === "invalid") return t(nameRefusal(newName) || "badName");
  if (outcome === "failed") return 'Could not rename "' + baseName(target) + '".';
  return null;
}

let renameBusy = false;

function submitRename() {
  if (renameBusy) return;
  if (renameMany !== null) { submitRenameMany(); return; }
  const nameField = $("rename-input");
  const newName = nameField.value.trim();
  if (refuseName(newName, nameField)) return;
  const target = renameSubject();
  if (!target) return;
  let ext;
  if (renameExtEnabled) {
    ext = $("rename-ext-input").value.trim();
    if (ext && ext[0] !== ".") ext = "." + ext;
  } else {
    ext = nameExtension(baseName(target));
  }
  // The extension field shakes when the name alone would do and the extension spoils it.
  const culprit = renameExtEnabled && ext && nameRefusal(newName) === null ? $("rename-ext-input") : nameField;
  if (refuseName(newName + ext, culprit)) return;
  if (!backend) { closeRenameModal(); return; }
  const wasSelected = selectedFilePath === target;
  // Set before the call: the host shows the folder again before it answers.
  if (wasSelected) followRenamedSelection({ from: target, to: target.slice(0, target.lastIndexOf("\\") + 1) + newName + ext });
  renameBusy = true;
  backend.rename_file_check(target, newName + ext, function (outcome) {
    renameBusy = false;
    const why = renameFailureText(outcome, newName + ext, target);
    if (why !== null) {
      if (wasSelected) followRenamedSelection(null);
      showRenameError(why);
      shakeField(culprit);
      culprit.focus();
      return;
    }
    if (outcome === "ok") pushUndo({ kind: "rename", from: target, to: target.slice(0, target.lastIndexOf("\\") + 1) + newName + ext });
    closeRenameModal();
    // Only the folder the rename happened in is listed again: a user who has gone elsewhere
    // meanwhile keeps the view (and any menu) they opened there.
    const folder = currentPath;
    setTimeout(function () { if (currentPath === folder && !viewIs("downloads")) refresh(); }, RENAME_REFRESH_MS);
  });
}

// ---- new folder and new file ----

function shakeField(field) {
  field.classList.remove("shake");
  void field.offsetWidth;   // restart the animation when it is already running
  field.classList.add("shake");
  setTimeout(function () { field.classList.remove("shake"); }, SHAKE_MS);
}

function openCreateModal(id, fieldId) {
  if (refusedInArchive()) return;
  hideContextMenu();
  closeMoreMenu();
  openModal(id);
  const field = $(fieldId);
  field.focus();
  field.select();
}

// The name field starts with the free "New folder" name, selected, so typing replaces it.
function openNewFolderModal() {
  $("newfolder-input").value = freeNewFolderName();
  openCreateModal("newfolder-modal", "newfolder-input");
}
function openNewFileModal() { openCreateModal("newfile-modal", "newfile-input"); }

// Asks the host to create the named item in the current folder; refusal shakes the field.
function submitCreate(method, modalId, fieldId, refusedText, emptyOnSuccess) {
  const field = $(fieldId);
  const name = field.value.trim();
  if (refuseName(name, field) || !backend) return;
  const made = String(currentPath).replace(/\\+$/, "") + "\\" + name;
  backend[method](currentPath, name, function (ok) {
    if (ok === true) {
      if (emptyOnSuccess) field.value = "";
      closeModal(modalId);
      refresh();
      revealWhenListed([made]);
    } else {
      shakeField(field);
      showToast(refusedText);
    }
  });
}

// ---- delete confirmation ----

function deleteTexts(paths, permanent) {
  if (paths.length === 1) {
    const name = baseName(paths[0]);
    return permanent
      ? ['Permanently delete "' + name + '"? This cannot be undone.', "Delete permanently"]
      : ['Move "' + name + '" to the Recycle Bin?', "Move to Recycle Bin"];
  }
  return permanent
    ? ["Permanently delete these " + paths.length + " items? This cannot be undone.", "Delete permanently"]
    : ["Move these " + paths.length + " items to the Recycle Bin?", "Move to Recycle Bin"];
}

function openDeleteConfirmModal(paths, permanent) {
  if (!paths || paths.length === 0) return;
  deleteConfirmAction = "delete";
  pendingDelete = { paths: paths.slice(), permanent: permanent === true };
  const texts = deleteTexts(paths, pendingDelete.permanent);
  $("delete-confirm-text").textContent = texts[0];
  $("delete-confirm-btn").textContent = texts[1];
  openModal("delete-confirm-modal");
  hideContextMenu();
}

// The same dialog for a deletion that another part of the page carries out: its text, its
// button and what confirming does.
function openConfirmModal(text, button, onConfirm) {
  deleteConfirmAction = "other";
  pendingDelete = null;
  pendingConfirm = onConfirm;
  $("delete-confirm-text").textContent = text;
  $("delete-confirm-btn").textContent = button;
  openModal("delete-confirm-modal");
  hideContextMenu();
}

function emptyRecycleBinConfirm() {
  deleteConfirmAction = "empty";
  $("delete-confirm-text").textContent = t("trashEmptyAsk");
  $("delete-confirm-btn").textContent = t("trashEmpty");
  openModal("delete-confirm-modal");
}

function confirmDelete() {
  const job = pendingDelete;
  const then = pendingConfirm;
  closeModal("delete-confirm-modal");
  pendingDelete = null;
  pendingConfirm = null;
  if (deleteConfirmAction === "other") {
    if (then) then();
    return;
  }
  if (!backend) return;
  if (deleteConfirmAction === "empty") {
    backend.empty_recycle_bin(function (ok) {
      showToast(ok === true ? t("trashEmptied") : t("trashEmptyFailed"));
      loadRecycleBin();
    });
    return;
  }
  if (!job) return;
  // The job runs in the background; its toast comes when it ends.
  startDeleteJob(job.paths, job.permanent, function (result) {
    if (!result) showToast("Delete failed");
    else if (!job.permanent && result.count > 0) {
      const failed = result.failed;
      pushUndo({ kind: "recycle", paths: job.paths.filter(function (p) { return failed.indexOf(baseName(p)) < 0; }) });
    }
    refresh();
  });
  clearSelection();
  exitSelectMode();
}

function cancelDelete() {
  closeModal("delete-confirm-modal");
  pendingDelete = null;
  pendingConfirm = null;
}

// ---- properties ----

function propertyRows(p) {
  const or = function (v) { return v === undefined || v === null || v === "" ? "-" : String(v); };
  const rows = [
    ["Name", or(p.name)],
    ["Type", p.is_dir ? "Folder" : typeName({ name: p.name || "" })],
    ["Location", or(p.location)],
    ["Size", fmtBytes(p.size)],
  ];
  if (p.is_dir && p.item_count !== undefined && p.item_count !== null) rows.push(["Contains", p.item_count + " file(s)"]);
  rows.push(["Created", or(p.created)], ["Modified", or(p.modified)], ["Accessed", or(p.accessed)]);
  if (p.attributes !== undefined && p.attributes !== null) rows.push(["Attributes", String(p.attributes)]);
  return rows;
}

function showPropertyRows(rows) { fillKeyRows($("properties-body"), rows, "prop-row"); }

// Rows of a key on the start side and its value on the end side, as plain text.
function fillKeyRows(body, rows, rowClass) {
  body.textContent = "";
  rows.forEach(function (r) {
    const row = document.createElement("div");
    row.className = rowClass;
    const k = document.createElement("span");
    k.className = "k";
    k.textContent = r[0];
    const v = document.createElement("span");
    v.className = "v";
    v.textContent = r[1];
    row.appendChild(k);
    row.appendChild(v);
    body.appendChild(row);
  });
}

// The properties the dialog waits for: the host gathers them in the background (a large folder
// takes a while), telling the size found so far; closing the dialog stops it.
let propertiesRequest = null;  // { id, ended }
const propertiesArrived = {};  // id -> facts that came before the id itself

function endPropertiesRequest(request, text) {
  if (request.ended) return;
  request.ended = true;
  fileJobEnded();
  if (propertiesRequest !== request || text === "") return;
  propertiesRequest = null;
  showPropertyRows(propertyRows(parseObject(text)));
}

function openProperties(path) {
  if (!path || !backend) return;
  hideContextMenu();
  stopProperties();
  const name = String(path).split(/[\\/]/).filter(Boolean).pop() || String(path);
  showPropertyRows([["Name", name], ["Size", "counting…"]]);
  openModal("properties-modal");
  const request = { id: "", ended: false };
  propertiesRequest = request;
  fileJobStarted();
  backend.start_properties_job(path, function (id) {
    if (typeof id !== "string" || id === "") { endPropertiesRequest(request, ""); return; }
    request.id = id;
    if (id in propertiesArrived) {
      const text = propertiesArrived[id];
      delete propertiesArrived[id];
      endPropertiesRequest(request, text);
    } else if (propertiesRequest !== request) {
      backend.cancel_file_job(id);
    }
  });
}

function onPropertiesReady(id, text) {
  if (propertiesRequest && propertiesRequest.id === id) endPropertiesRequest(propertiesRequest, text);
  else propertiesArrived[id] = text;
}

// The size found so far, while the host is still counting.
function onPropertiesProgress(id, bytes, files) {
  if (!propertiesRequest || propertiesRequest.id !== id) return;
  showPropertyRows([["Name", $("properties-body").querySelector(".v").textContent],
    ["Size", fmtBytes(bytes) + " (counting…)"], ["Contains", files + " file(s)"]]);
}

function stopProperties() {
  const request = propertiesRequest;
  propertiesRequest = null;
  if (request && !request.ended && request.id) backend.cancel_file_job(request.id);
}

function closeProperties() {
  stopProperties();
  closeModal("properties-modal");
}

// ---- sort ----

function markSortOption() {
  document.querySelectorAll("#sort-modal .sort-option").forEach(function (o) {
    const on = o.getAttribute("data-field") === selectedSortField;
    o.classList.toggle("selected-green", on && selectedSortDirection === "desc");
    o.classList.toggle("selected-red", on && selectedSortDirection === "asc");
    o.setAttribute("aria-checked", String(on));
  });
}

function openSortModal() {
  openModal("sort-modal");
  closeMoreMenu();
  markSortOption();
}

function chooseSortOption(field) {
  chooseSortField(field);
  markSortOption();
}

function applySort() {
  applyChosenSort();
  if (backend) backend.set_sort(sortField, sortDirection);
  showToast(t("sortApplied"));
  closeModal("sort-modal");
  if (!viewIs("downloads") && backend) listCurrent(currentPath);
}

function wireDialogs() {
  const closers = {
    rename: closeRenameModal,
    delete: cancelDelete,
    newfolder: function () { closeModal("newfolder-modal"); },
    newfile: function () { closeModal("newfile-modal"); },
    properties: closeProperties,
    sort: function () { closeModal("sort-modal"); },
    shortcuts: function () { closeModal("shortcuts-modal"); },
    settings: closeSettingsModal,
    download: function () { closeModal("download-overlay"); },
    "dl-newfolder": function () { closeModal("dl-newfolder-modal"); },
    "dl-limit": function () { closeModal("dl-limit-modal"); },
  };
  document.querySelectorAll("[data-close]").forEach(function (b) {
    b.addEventListener("click", closers[b.getAttribute("data-close")]);
  });
  $("rename-submit-btn").addEventListener("click", submitRename);
  ["rename-input", "rename-ext-input"].forEach(function (id) {
    $(id).addEventListener("input", function () { showRenameError(""); });
  });
  $("newfolder-create-btn").addEventListener("click", function () {
    submitCreate("create_folder_check", "newfolder-modal", "newfolder-input", t("folderExists"), false);
  });
  $("newfile-create-btn").addEventListener("click", function () {
    submitCreate("create_file_check", "newfile-modal", "newfile-input", "File already exists", true);
  });
  $("delete-confirm-btn").addEventListener("click", confirmDelete);
  document.querySelectorAll("#sort-modal .sort-option").forEach(function (o) {
    o.addEventListener("click", function () { chooseSortOption(o.getAttribute("data-field")); });
  });
  $("sort-apply-btn").addEventListener("click", applySort);
}
