// Add-download dialog: the URL, a file name proposed from it, a save folder chosen by browsing
// drives and folders, and the hand-over to the host's download manager.
"use strict";

const AUTO_CONFIRM_MS = 500;

let dlCurrentFolder = "";
let dlSaveFolder = "";
let originalDlExtension = "";

// The extension of a name, dot included, when its last dot is not the first character.
function forcedExtension(name) {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot) : "";
}

// The name proposed for a URL: its text after the last "/", cut at the first "?".
function nameFromUrl(url) {
  return url.slice(url.lastIndexOf("/") + 1).split("?")[0] || "download";
}

function setLocationButton(text) { setDropdownButton($("dl-drive-btn"), text); }

function chooserOpen() { return $("dl-folder-select").style.display !== "none"; }
function showChooser(on) { $("dl-folder-select").style.display = on ? "" : "none"; }

function openDownloadOverlay(url, referer) {
  hideContextMenu();
  hideInputMenu();
  const link = typeof url === "string" ? url : "";
  $("dl-url").value = link;
  if (link) {
    const name = nameFromUrl(link);
    $("dl-filename").value = name;
    originalDlExtension = forcedExtension(name);
  } else {
    originalDlExtension = "";
  }
  if (dlSaveFolder) {
    dlCurrentFolder = dlSaveFolder;
    setLocationButton(dlSaveFolder);
  } else {
    dlCurrentFolder = "";
    setLocationButton(currentDrive);
  }
  showChooser(false);
  openModal("download-overlay");
  if (!link) $("dl-url").focus();
}

function closeDownloadOverlay() { closeModal("download-overlay"); }

// ---- folder chooser ----

function fillFolderList(rows) {
  const list = $("dl-folder-list");
  list.textContent = "";
  rows.forEach(function (r) {
    const el = document.createElement("div");
    el.className = "dl-folder-row";
    el.textContent = r.label;
    el.setAttribute("data-path", r.path);
    el.setAttribute("data-kind", r.kind);
    list.appendChild(el);
  });
}

function listDlFolder(folder) { if (backend) backend.list_dl_directory(folder); }

function toggleFolderChooser() {
  if (chooserOpen()) { showChooser(false); return; }
  showChooser(true);
  $("dl-current-folder").textContent = "Select Drive";
  fillFolderList(drives.map(function (d) { return { label: d, path: d, kind: "drive" }; }));
}

function onDlDirectoryListing(json) {
  let list;
  try { list = JSON.parse(json); } catch (e) { list = null; }
  if (!Array.isArray(list)) list = [];
  $("dl-current-folder").textContent = dlCurrentFolder;
  fillFolderList(list.filter(function (f) { return f && typeof f.path === "string"; }).map(function (f) {
    return { label: String(f.name === undefined ? f.path : f.name), path: f.path, kind: "folder" };
  }));
}

function chooseFolderRow(row) {
  const path = row.getAttribute("data-path");
  if (row.getAttribute("data-kind") === "drive") setLocationButton(path);
  dlCurrentFolder = path;
  listDlFolder(path);
}

function dlFolderBack() {
  const parts = dlCurrentFolder.split("\\").filter(function (p) { return p !== ""; });
  if (parts.length === 0) return;
  if (parts.length === 1) {
    dlCurrentFolder = "";
    toggleFolderChooser();
    return;
  }
  dlCurrentFolder = parts.slice(0, -1).join("\\") + "\\";
  listDlFolder(dlCurrentFolder);
}

function selectDlFolder() {
  setLocationButton(dlCurrentFolder);
  showChooser(false);
  dlSaveFolder = dlCurrentFolder;
  if (dlSaveFolder && backend) backend.set_download_drive(dlSaveFolder);
}

// ---- creating a folder ----

function openDlNewFolder() {
  openModal("dl-newfolder-modal");
  $("dl-newfolder-input").focus();
}

function createDlFolder() {
  const field = $("dl-newfolder-input");
  const name = field.value.trim();
  if (!name || !backend) return;
  backend.create_folder_check(dlCurrentFolder || currentDrive, name, function (ok) {
    if (ok === true) {
      closeModal("dl-newfolder-modal");
      if (dlCurrentFolder) listDlFolder(dlCurrentFolder);
    } else {
      shakeField(field);
      showToast(t("folderExists"));
    }
  });
}

// ---- starting the download ----

function startDownload(url, name, folder) {
  if (backend) backend.start_external_download_fast(url, name, folder);
  closeDownloadOverlay();
  showToast("Download started");
}

function confirmDownload() {
  const url = $("dl-url").value.trim();
  let name = $("dl-filename").value.trim();
  if (!url || !name) { showToast("Please fill URL and filename"); return; }
  if (originalDlExtension) {
    const dot = name.lastIndexOf(".");
    if (dot > 0) name = name.slice(0, dot);
    name += originalDlExtension;
  }
  let folder = dlCurrentFolder || dlSaveFolder || currentDrive;
  if (folder.length === 2 && folder[1] === ":") folder += "\\";
  if (drives.indexOf(folder) < 0 && folder !== "\\" && folder !== "\\\\") {
    startDownload(url, name, folder);
    return;
  }
  showToast("Cannot download to drive root. Using Downloads folder.");
  if (!backend) { startDownload(url, name, folder); return; }
  backend.get_special_folder("downloads", function (downloads) {
    startDownload(url, name, typeof downloads === "string" && downloads !== "" ? downloads : folder);
  });
}

// Start-up links: fill the dialog and confirm it a moment later.
function autoDownload(url, filename) {
  if (!isDownloadsView) toggleDownloadsView();
  openDownloadOverlay(url);
  if (filename) {
    $("dl-filename").value = filename;
    originalDlExtension = forcedExtension(filename);
  }
  setTimeout(confirmDownload, AUTO_CONFIRM_MS);
}

function wireAddDownload() {
  $("dl-drive-btn").addEventListener("click", toggleFolderChooser);
  $("dl-folder-back").addEventListener("click", dlFolderBack);
  $("dl-select-folder-btn").addEventListener("click", selectDlFolder);
  $("dl-folder-list").addEventListener("click", function (e) {
    const row = e.target.closest(".dl-folder-row");
    if (row) chooseFolderRow(row);
  });
  $("dl-create-folder-btn").addEventListener("click", openDlNewFolder);
  $("dl-newfolder-create-btn").addEventListener("click", createDlFolder);
  $("dl-confirm-btn").addEventListener("click", confirmDownload);
}
