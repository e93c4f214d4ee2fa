// The Recycle Bin view: shown in place of the file view where the host answers list_recycle_bin.
// Items are restored to where they were deleted from, or deleted for good after a confirmation.
// State: trashItems, trashSelected, trashAnchor.
// While shown, the host watches the home trash: folder_changed("shell:RecycleBinFolder") lists
// it again, as does the end of a delete job (refresh).
// Others call openRecycleBin, closeRecycleBin, loadRecycleBin, readTrashItems, onRecycleBinKey,
// relabelRecycleBin, onRecycleBinChanged.
"use strict";

let trashItems = [];
let trashSelected = new Set();   // ids
let trashAnchor = -1;            // index of the last plainly clicked row, for Shift ranges

// Opens the view, or hands the Recycle Bin to the system where the host has no view for it.
function openRecycleBin() {
  if (!backend || viewIs("downloads")) return;
  backend.list_recycle_bin().then(function (list) {
    if (list === undefined) { backend.shell_open("shell:RecycleBinFolder"); return; }
    if (!viewIs("trash")) showRecycleBin();
    drawRecycleBin(list);
  }, function () { backend.shell_open("shell:RecycleBinFolder"); });
}

function showRecycleBin() {
  setViewKind("trash");
  exitSearch();
  endSelection();
  stopPreviewAudio();
  closeAddressEditor();
  hideContextMenu();
  trashSelected = new Set();
  trashAnchor = -1;
  $("file-list").style.display = "none";
  $("preview-pane").style.display = "none";
  $("trash-view").style.display = "";
  showInView(["search-box", "search-scope", "search-contents", "rename-btn", "more-btn"], false);
  $("breadcrumb").innerHTML = "<b>" + escapeHtml(t("recycleBin")) + "</b>";
  // The folder watch moves to the trash; the next listing watches its folder again.
  setWatchedPath(RECYCLE_BIN_FOLDER);
  if (backend.watch_recycle_bin) backend.watch_recycle_bin();
}

// The name the host's folder_changed gives the Recycle Bin.
const RECYCLE_BIN_FOLDER = "shell:RecycleBinFolder";

function onRecycleBinChanged() {
  loadRecycleBin();
}

// The texts drawn by the view itself, in the language now chosen.
function relabelRecycleBin() {
  $("breadcrumb").innerHTML = "<b>" + escapeHtml(t("recycleBin")) + "</b>";
  drawRecycleBin(trashItems);
}

function itemCount(n) {
  return n === 1 ? t("trashOneItem") : t("trashItems").replace("{n}", n);
}

// Back to the file view; the caller lists the folder it wants shown.
function closeRecycleBin() {
  if (!viewIs("trash")) return;
  setViewKind("folder");
  trashItems = [];
  trashSelected = new Set();
  $("trash-rows").textContent = "";
  $("trash-view").style.display = "none";
  $("file-list").style.display = "";
  $("preview-pane").style.display = previewEnabled ? "block" : "none";
  showInView(["search-box", "search-scope", "search-contents", "rename-btn", "more-btn"], true);
  renderCrumbs();
}

function loadRecycleBin() {
  if (!backend || !viewIs("trash")) return;
  backend.list_recycle_bin().then(function (list) { if (viewIs("trash")) drawRecycleBin(list); });
}

// The host answers with the list itself.
function readTrashItems(list) {
  if (!Array.isArray(list)) return [];
  return list.filter(function (i) { return i && typeof i === "object" && typeof i.id === "string"; });
}

function drawRecycleBin(list) {
  trashItems = readTrashItems(list);
  const ids = new Set(trashItems.map(function (i) { return i.id; }));
  trashSelected = new Set(Array.from(trashSelected).filter(function (id) { return ids.has(id); }));
  const rows = $("trash-rows");
  if (trashItems.length === 0) {
    rows.innerHTML = '<div class="dl-empty"><div class="dl-empty-ico">🗑️</div>' +
      '<div class="dl-empty-title">' + escapeHtml(t("trashIsEmpty")) + "</div></div>";
  } else {
    rows.innerHTML = trashItems.map(function (item, i) {
      const name = String(item.name || "");
      // The host gives no original path where the item's record names no place it may go back to.
      const known = typeof item.original_path === "string" && item.original_path !== "";
      const origin = known ? parentPath(item.original_path) || "" : t("trashUnknownLocation");
      return '<div class="trash-row' + (trashSelected.has(item.id) ? " selected" : "") + (known ? "" : " unknown-origin") +
        '" data-index="' + i + '" title="' + escapeHtml(known ? item.original_path : origin).replace(/"/g, "&quot;") + '">' +
        '<div class="tcell tcol-name"><span class="trash-ico">' + (item.is_dir ? "📁" : fileEmoji(name)) + "</span>" +
        '<span class="trash-name">' + escapeHtml(name) + "</span></div>" +
        // Paths, dates and sizes read left to right in a right-to-left page too.
        '<div class="tcell tcol-origin">' + (known ? '<bdi dir="ltr">' + escapeHtml(origin) + "</bdi>" : "<i>" + escapeHtml(origin) + "</i>") + "</div>" +
        '<div class="tcell tcol-date"><bdi dir="ltr">' + fmtDate(Number(item.deleted) || 0) + "</bdi></div>" +
        '<div class="tcell tcol-size"><bdi dir="ltr">' + fmtBytes(Number(item.size) || 0) + "</bdi></div></div>";
    }).join("");
  }
  updateTrashStatus();
}

function updateTrashStatus() {
  const n = trashSelected.size;
  $("trash-summary").textContent = t("recycleBin") + " • " + itemCount(trashItems.length);
  $("sb-items").textContent = itemCount(trashItems.length);
  $("sb-sel").textContent = n > 0 ? t("trashSelected").replace("{n}", n) : "";
  $("sb-search").textContent = "";
  $("trash-restore-btn").disabled = n === 0;
  $("trash-delete-btn").disabled = n === 0;
  $("trash-empty-btn").disabled = trashItems.length === 0;
}

function markTrashRows() {
  document.querySelectorAll("#trash-rows .trash-row").forEach(function (row) {
    const item = trashItems[Number(row.getAttribute("data-index"))];
    row.classList.toggle("selected", !!item && trashSelected.has(item.id));
  });
  updateTrashStatus();
}

// Click selects one row, Ctrl+click adds or removes one, Shift+click selects a range.
function trashRowClick(e, index) {
  const id = trashItems[index].id;
  if (e.shiftKey && trashAnchor >= 0) {
    const from = Math.min(trashAnchor, index), to = Math.max(trashAnchor, index);
    if (!(e.ctrlKey || e.metaKey)) trashSelected.clear();
    for (let i = from; i <= to; i++) trashSelected.add(trashItems[i].id);
  } else if (e.ctrlKey || e.metaKey) {
    if (trashSelected.has(id)) trashSelected.delete(id);
    else trashSelected.add(id);
    trashAnchor = index;
  } else {
    trashSelected = new Set([id]);
    trashAnchor = index;
  }
  markTrashRows();
}

function selectedTrashItems() {
  return trashItems.filter(function (i) { return trashSelected.has(i.id); });
}

// Items whose name is taken at their original place go through the paste's conflict question.
function restoreTrashSelection() {
  const items = selectedTrashItems();
  if (!backend || items.length === 0) return;
  const ids = JSON.stringify(items.map(function (i) { return i.id; }));
  backend.restore_conflicts(ids, function (text) {
    askPasteConflicts(parseList(text), function (decisions) {
      if (!decisions) return;
      backend.restore_from_recycle_bin(ids, JSON.stringify(decisions), function (count) {
        const n = Number(count) || 0;
        if (n > 0) showToast(t("trashRestored").replace("{n}", n));
        trashSelected.clear();
        loadRecycleBin();
      });
    });
  });
}

function deleteTrashSelection() {
  const items = selectedTrashItems();
  if (!backend || items.length === 0) return;
  const text = items.length === 1
    ? t("trashDeleteOne").replace("{name}", items[0].name)
    : t("trashDeleteMany").replace("{n}", items.length);
  openConfirmModal(text, t("trashDeleteForGood"), function () {
    backend.delete_from_recycle_bin(JSON.stringify(items.map(function (i) { return i.id; })), function (count) {
      const n = Number(count) || 0;
      showToast(n > 0 ? t("trashDeleted").replace("{n}", n) : t("trashDeleteFailed"));
      trashSelected.clear();
      loadRecycleBin();
    });
  });
}

function onRecycleBinKey(e) {
  const ctrl = e.ctrlKey || e.metaKey;
  if (e.key === "Delete") { e.preventDefault(); deleteTrashSelection(); }
  else if (e.key === "F5") { e.preventDefault(); loadRecycleBin(); }
  else if (ctrl && isLetter(e, "a")) {
    e.preventDefault();
    trashSelected = new Set(trashItems.map(function (i) { return i.id; }));
    markTrashRows();
  } else if (e.key === "Backspace" || (e.altKey && (e.key === "ArrowLeft" || e.key === "ArrowUp"))) {
    e.preventDefault();
    navigateBack();
  }
}

function wireRecycleBin() {
  $("trash-rows").addEventListener("click", function (e) {
    const row = e.target.closest(".trash-row");
    if (row) trashRowClick(e, Number(row.getAttribute("data-index")));
  });
  $("trash-rows").addEventListener("contextmenu", function (e) {
    e.preventDefault();
    const row = e.target.closest(".trash-row");
    if (!row) return;
    const item = trashItems[Number(row.getAttribute("data-index"))];
    if (!trashSelected.has(item.id)) { trashSelected = new Set([item.id]); markTrashRows(); }
    showContextMenu([
      { label: t("trashRestore"), action: restoreTrashSelection },
      { label: t("trashDeleteForGood"), action: deleteTrashSelection },
    ], e);
  });
  $("trash-restore-btn").addEventListener("click", restoreTrashSelection);
  $("trash-delete-btn").addEventListener("click", deleteTrashSelection);
  $("trash-empty-btn").addEventListener("click", emptyRecycleBinConfirm);
}
