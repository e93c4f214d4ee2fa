// Dialogs of the file view: sort, new folder, new file, the Recycle Bin confirmation and settings.
"use strict";

let deleteConfirmAction = "delete";
let pendingDelete = null;

function markSortOption() {
  document.querySelectorAll("#sort-modal .sort-option").forEach(function (o) {
    const on = o.getAttribute("data-field") === selectedSortField;
    o.classList.toggle("selected-green", on && selectedSortDirection === "desc");
    o.classList.toggle("selected-red", on && selectedSortDirection === "asc");
  });
}

function openSortModal() {
  openModal("sort-modal");
  closeMoreMenu();
  markSortOption();
}

function applySort() {
  sortField = selectedSortField;
  sortDirection = selectedSortDirection;
  if (backend) backend.set_sort(sortField, sortDirection);
  showToast(t("sortApplied"));
  closeModal("sort-modal");
  if (!isDownloadsView && backend) listCurrent(currentPath);
}

function openNewFolderModal() {
  $("context-menu").style.display = "none";
  closeMoreMenu();
  openModal("newfolder-modal");
}

function openNewFileModal() {
  $("context-menu").style.display = "none";
  closeMoreMenu();
  openModal("newfile-modal");
}

function emptyRecycleBinConfirm() {
  deleteConfirmAction = "empty";
  $("delete-confirm-text").textContent = "Permanently delete all items in the Recycle Bin?";
  $("delete-confirm-btn").textContent = "Empty Recycle Bin";
  openModal("delete-confirm-modal");
}

function openSettingsModal() { openModal("settings-modal"); }
function closeSettingsModal() { closeModal("settings-modal"); }

function buildSetDriveMenu() {
  $("set-drive-menu").innerHTML = drives.map(function (d) {
    return '<div class="dd-row" data-drive="' + attr(d) + '">' + escapeHtml(d) + "</div>";
  }).join("");
}

function wireDialogs() {
  const closers = {
    rename: "rename-modal", newfolder: "newfolder-modal", newfile: "newfile-modal", properties: "properties-modal",
    sort: "sort-modal", settings: "settings-modal", download: "download-overlay", "dl-newfolder": "dl-newfolder-modal",
  };
  document.querySelectorAll("[data-close]").forEach(function (b) {
    const key = b.getAttribute("data-close");
    b.addEventListener("click", function () {
      if (key === "delete") { pendingDelete = null; closeModal("delete-confirm-modal"); return; }
      closeModal(closers[key]);
    });
  });
  document.querySelectorAll("#sort-modal .sort-option").forEach(function (o) {
    o.addEventListener("click", function () {
      const field = o.getAttribute("data-field");
      if (field === selectedSortField) selectedSortDirection = selectedSortDirection === "desc" ? "asc" : "desc";
      else { selectedSortField = field; selectedSortDirection = "desc"; }
      markSortOption();
    });
  });
  $("sort-apply-btn").addEventListener("click", applySort);
  $("settings-btn").addEventListener("click", openSettingsModal);
  $("set-drive-menu").addEventListener("click", function (e) {
    const row = e.target.closest(".dd-row");
    if (!row) return;
    currentDrive = row.getAttribute("data-drive");
    $("set-drive-btn").textContent = currentDrive + " ▾";
    closeMenu($("set-drive-menu"));
    if (backend) backend.set_download_drive(currentDrive);
  });
}
