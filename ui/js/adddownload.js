// Add-download dialog: the URL, a file name proposed from it, a save folder chosen by browsing
// drives and folders (with shortcuts to the user's folders and pins, a typed or pasted path and
// type-to-find), and the hand-over to the host's download manager.
// State: the folder being browsed, the chosen save folder (the one used last), the proposed name.
// Others call openDownloadOverlay, autoDownload, takeSavedDownloadFolder and onDlEnter;
// startup.js connects dl_directory_listing here.
"use strict";

const AUTO_CONFIRM_MS = 500;

let dlCurrentFolder = "";
let dlSaveFolder = "";
let originalDlExtension = "";
let dlHintSeq = 0;
// The name last proposed from the URL field; while the name field still holds it, the user has
// not chosen a name of their own, and a changed URL proposes its own name instead.
let dlProposedName = "";

// Puts the name proposed for `link` into the name field, replacing what is there ("" when there
// is no link).
function proposeDlName(link) {
  setDlName(link ? nameFromUrl(link) : "");
}

// Puts `name` into the name field as the one proposed (the extension it keeps).
function setDlName(name) {
  $("dl-filename").value = name;
  dlProposedName = name;
  originalDlExtension = forcedExtension(name);
}

// The extension of a name, dot included, when its last dot is not the first character.
function forcedExtension(name) {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot) : "";
}

// The name proposed for a URL: its text after the last "/", cut at the first "?". A "#" fragment
// (a digest to check, say) is no part of the name.
function nameFromUrl(url) {
  const address = url.split("#")[0];
  return address.slice(address.lastIndexOf("/") + 1).split("?")[0] || "download";
}

function setLocationButton(text) { setDropdownButton($("dl-drive-btn"), text); }

function chooserOpen() { return $("dl-folder-select").style.display !== "none"; }
function showChooser(on) { $("dl-folder-select").style.display = on ? "" : "none"; }

// The save folder kept in the settings becomes the one offered, unless it is a drive root (the
// settings' download drive), where downloads are not saved.
function takeSavedDownloadFolder(saved) {
  if (typeof saved === "string" && saved !== "" && !isDriveRoot(saved)) dlSaveFolder = saved;
}

function offerDlFolder(folder) {
  dlCurrentFolder = folder;
  setLocationButton(folder);
  refreshDlNameHint();
}

// Without a folder used before, a new download is offered the user's Downloads folder.
function offerDefaultDlFolder() {
  dlCurrentFolder = "";
  setLocationButton(currentDrive);
  if (!backend) return;
  backend.get_special_folder("downloads", function (folder) {
    if (typeof folder !== "string" || folder === "") return;
    if (dlCurrentFolder === "" && !dlSaveFolder && dialogShown("download-overlay")) offerDlFolder(folder);
  });
}

// The host may pass the page the link came from as a second argument; the dialog has no use for it.
function openDownloadOverlay(url) {
  hideContextMenu();
  hideInputMenu();
  const link = typeof url === "string" ? url : "";
  $("dl-url").value = link;
  // Every opening starts from the URL given: a name typed for an earlier download never stays.
  proposeDlName(link);
  showChooser(false);
  $("dl-checksum").value = "";
  $("dl-checksum-error").textContent = "";
  openModal("download-overlay");
  if (dlSaveFolder) offerDlFolder(dlSaveFolder);
  else offerDefaultDlFolder();
  refreshDlNameHint();
  if (!link) $("dl-url").focus();
}

function closeDownloadOverlay() { closeModal("download-overlay"); }

// ---- folder chooser ----

function fillFolderList(rows) {
  const list = $("dl-folder-list");
  list.textContent = "";
  dlKeyedRow = -1;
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
  fillFolderPlaces();
  $("dl-folder-path").placeholder = t("dlFolderPath");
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
  browseDlFolder(path);
}

function browseDlFolder(path) {
  dlCurrentFolder = path;
  listDlFolder(path);
  refreshDlNameHint();
}

// Shortcuts above the list: the user's Downloads, Desktop, Documents and home folders (keys the
// host resolves; any other key is the home folder), then the pinned folders.
const DL_PLACES = [["downloads", "Downloads"], ["desktop", "Desktop"], ["documents", "Documents"], ["home", "Home"]];

function fillFolderPlaces() {
  const box = $("dl-folder-places");
  box.textContent = "";
  const add = function (label, attr, value) {
    const b = document.createElement("button");
    b.className = "ghost dl-place";
    b.textContent = label;
    b.title = attr === "data-path" ? value : label;
    b.setAttribute(attr, value);
    box.appendChild(b);
  };
  DL_PLACES.forEach(function (p) { add(p[1], "data-key", p[0]); });
  quickAccess.forEach(function (path) { add("📌 " + pinLabel(path), "data-path", path); });
}

function choosePlace(button) {
  const path = button.getAttribute("data-path");
  if (path) { browseDlFolder(path); return; }
  if (!backend) return;
  backend.get_special_folder(button.getAttribute("data-key"), function (folder) {
    if (typeof folder === "string" && folder !== "") browseDlFolder(folder);
  });
}

// A typed or pasted folder path is browsed to; one that names no folder is refused.
function openTypedDlFolder() {
  const field = $("dl-folder-path");
  const typed = cleanTypedPath(field.value);
  if (!typed) return;
  resolveTypedPath(typed, function (at, kind) {
    if (kind !== "folder") { shakeField(field); showToast(t("pathNotFound").replace("{path}", typed)); return; }
    field.value = "";
    browseDlFolder(at);
  });
}

// Enter in the dialog: in the path field it browses to the path, elsewhere it starts the download.
function onDlEnter() {
  if (document.activeElement === $("dl-folder-path")) openTypedDlFolder();
  else $("dl-confirm-btn").click();
}

// ---- keys of the folder list: type-to-find, arrows, Enter ----

let dlKeyedRow = -1;

function dlRows() { return Array.from(document.querySelectorAll("#dl-folder-list .dl-folder-row")); }

function markDlRow(i) {
  const rows = dlRows();
  rows.forEach(function (r, k) {
    r.classList.toggle("keyed", k === i);
    r.setAttribute("aria-selected", k === i ? "true" : "false");
  });
  dlKeyedRow = i;
  if (rows[i]) rows[i].scrollIntoView({ block: "nearest" });
}

function onDlListKey(e) {
  const rows = dlRows();
  if (rows.length === 0) return;
  if (e.key === "ArrowDown" || e.key === "ArrowUp") {
    e.preventDefault();
    e.stopPropagation();
    const step = e.key === "ArrowDown" ? 1 : -1;
    markDlRow(Math.max(0, Math.min(rows.length - 1, dlKeyedRow + step)));
    return;
  }
  if (e.key === "Enter" && rows[dlKeyedRow]) {
    e.preventDefault();
    e.stopPropagation();
    chooseFolderRow(rows[dlKeyedRow]);
    return;
  }
  const ch = typedChar(e);
  if (ch === null) return;
  e.preventDefault();
  e.stopPropagation();
  const i = typeAheadIndex(ch, dlKeyedRow, rows.length, function (k) { return rows[k].textContent; });
  if (i >= 0) markDlRow(i);
}

function dlFolderBack() {
  const parts = dlCurrentFolder.split("\\").filter(function (p) { return p !== ""; });
  if (parts.length === 0) return;
  if (parts.length === 1) {
    dlCurrentFolder = "";
    toggleFolderChooser();
    refreshDlNameHint();
    return;
  }
  dlCurrentFolder = parts.slice(0, -1).join("\\") + "\\";
  listDlFolder(dlCurrentFolder);
  refreshDlNameHint();
}

function selectDlFolder() {
  setLocationButton(dlCurrentFolder);
  showChooser(false);
  dlSaveFolder = dlCurrentFolder;
  if (dlSaveFolder && backend) backend.set_download_drive(dlSaveFolder);
  refreshDlNameHint();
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

// The typed name with the URL's extension forced onto it.
function nameToUse(typed) {
  let name = typed;
  if (originalDlExtension) {
    const dot = name.lastIndexOf(".");
    if (dot > 0) name = name.slice(0, dot);
    name += originalDlExtension;
  }
  return name;
}

// The chosen folder, and whether it is a drive root (downloads then go to the Downloads folder).
function chosenDlFolder() {
  let folder = dlCurrentFolder || dlSaveFolder || currentDrive;
  if (folder.length === 2 && folder[1] === ":") folder += "\\";
  return { folder: folder, root: drives.indexOf(folder) >= 0 || folder === "\\" || folder === "\\\\" };
}

// Calls back with the folder the download will be saved in.
function withDownloadFolder(chosen, callback) {
  if (!chosen.root || !backend) { callback(chosen.folder); return; }
  backend.get_special_folder("downloads", function (downloads) {
    callback(typeof downloads === "string" && downloads !== "" ? downloads : chosen.folder);
  });
}

// Shows under the name field the name the host will really use when a file or another download
// already has the typed one.
function refreshDlNameHint() {
  const hint = $("dl-final-name");
  const seq = ++dlHintSeq;
  const url = $("dl-url").value.trim();
  const typed = $("dl-filename").value.trim();
  hint.style.display = "none";
  if (!url || !typed || !backend || typeof backend.get_free_download_name !== "function") return;
  const name = nameToUse(typed);
  withDownloadFolder(chosenDlFolder(), function (folder) {
    backend.get_free_download_name(folder, name, url, function (free) {
      if (seq !== dlHintSeq) return;  // the fields changed meanwhile: a newer answer follows
      const differs = typeof free === "string" && free !== "" && free !== name;
      hint.textContent = differs ? t("dlSavedAs").replace("{name}", free) : "";
      hint.style.display = differs ? "" : "none";
    });
  });
}

// The folder a download went to is offered to the next one, also after a restart.
function rememberDlFolder(folder) {
  if (!folder || isDriveRoot(folder) || folder === dlSaveFolder) return;
  dlSaveFolder = folder;
  if (backend) backend.set_download_drive(folder);
}

// A checksum typed into the dialog: hex digits of a SHA-256, SHA-1 or MD5 (or SHA-512) digest,
// perhaps after the algorithm's name. The host reads it the same way.
const DL_CHECKSUM = /^(?:(?:sha-?256|sha-?1|sha-?512|md5)[:= ]\s*)?([0-9a-f]{32}|[0-9a-f]{40}|[0-9a-f]{64}|[0-9a-f]{128})$/i;

function typedChecksum() { return $("dl-checksum").value.trim(); }

// The host answers the name it used ("" when it refused, with its own toast).
function startDownload(url, name, folder) {
  closeDownloadOverlay();
  rememberDlFolder(folder);
  if (!backend) { showToast("Download started"); return; }
  const sum = typedChecksum();
  const started = sum && typeof backend.start_checked_download === "function"
    ? backend.start_checked_download(url, name, folder, sum)
    : backend.start_external_download_fast(url, name, folder);
  Promise.resolve(started).then(function (used) {
    if (used === "") return;
    showToast(typeof used === "string" && used !== name ? t("dlStartedAs").replace("{name}", used) : "Download started");
  }, function () {});
}

function confirmDownload() {
  const url = $("dl-url").value.trim();
  const typed = $("dl-filename").value.trim();
  if (!url || !typed) { showToast("Please fill URL and filename"); return; }
  if (typedChecksum() && !DL_CHECKSUM.test(typedChecksum())) {
    $("dl-checksum-error").textContent = "Not a SHA-256, SHA-1 or MD5 checksum (hex digits)";
    $("dl-checksum").focus();
    return;
  }
  const name = nameToUse(typed);
  const chosen = chosenDlFolder();
  if (chosen.root) showToast("Cannot download to drive root. Using Downloads folder.");
  withDownloadFolder(chosen, function (folder) { startDownload(url, name, folder); });
}

// Start-up links: fill the dialog and confirm it a moment later.
function autoDownload(url, filename) {
  if (!viewIs("downloads")) toggleDownloadsView();
  openDownloadOverlay(url);
  if (filename) {
    $("dl-filename").value = filename;
    dlProposedName = filename;
    originalDlExtension = forcedExtension(filename);
    refreshDlNameHint();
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
  $("dl-folder-list").addEventListener("keydown", onDlListKey);
  $("dl-folder-places").addEventListener("click", function (e) {
    const b = e.target.closest(".dl-place");
    if (b) choosePlace(b);
  });
  $("dl-create-folder-btn").addEventListener("click", openDlNewFolder);
  $("dl-newfolder-create-btn").addEventListener("click", createDlFolder);
  $("dl-confirm-btn").addEventListener("click", confirmDownload);
  $("dl-url").addEventListener("input", function () {
    const typed = $("dl-filename").value;
    const link = $("dl-url").value.trim();
    if (typed === "" || typed === dlProposedName) proposeDlName(link);
    else originalDlExtension = link ? forcedExtension(nameFromUrl(link)) : "";
    refreshDlNameHint();
  });
  $("dl-filename").addEventListener("input", refreshDlNameHint);
  $("dl-checksum").addEventListener("input", function () { $("dl-checksum-error").textContent = ""; });
}
