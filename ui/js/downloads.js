// Downloads view: shown in place of the file view. The host owns the jobs and their texts;
// the page draws the rows it is sent, patches progress in between and forwards commands.
// State: currentDlItems (the rows drawn). Others call toggleDownloadsView,
// showInView and downloadsMenuEntries; startup.js connects downloads_list_updated,
// download_progress and download_complete here.
"use strict";

const TOGGLE_LOCK_MS = 300;
const DRAG_MARK_MS = 50;

let toggleLock = false;
let currentDlItems = [];
let lastDragMark = 0;

// Elements shown only in the file view; "Cancel", "Copy", "Cut" and "Paste" are hidden in both
// (select mode ends with every switch).
const FILE_VIEW_ONLY = ["sidebar", "back-btn", "forward-btn", "up-btn", "refresh-btn", "addr-wrap",
  "search-box", "search-scope", "search-contents", "rename-btn", "more-btn", "drive-dropdown"];
const SELECT_MODE_BUTTONS = ["cancel-select-btn", "copy-btn", "cut-btn", "paste-btn"];

const RUNNING = new Set(["downloading", "starting"]);
const FINISHED = new Set(["completed", "failed", "cancelled"]);
const WITH_PROGRESS = new Set(["downloading", "starting", "paused"]);

function dlFind(id) {
  for (let i = 0; i < currentDlItems.length; i++) if (currentDlItems[i].id === id) return currentDlItems[i];
  return null;
}

// ---- switching views ----

function showInView(ids, on) {
  ids.forEach(function (id) { $(id).style.display = on ? "" : "none"; });
}

function emptyFileList() {
  const fl = $("file-list");
  fl.textContent = "";
  fv.drawn.clear();
  fv.space = null;
  return fl;
}

// A tab switch shows or leaves the downloads view at once, whatever the click lock says.
function setDownloadsViewShown(on) {
  if (viewIs("downloads") === on) return;
  toggleLock = false;
  toggleDownloadsView();
}

function toggleDownloadsView() {
  if (toggleLock) return;
  toggleLock = true;
  setTimeout(function () { toggleLock = false; }, TOGGLE_LOCK_MS);
  if (viewIs("trash")) closeRecycleBin();
  setViewKind(viewIs("downloads") ? "folder" : "downloads");
  endSelection();
  stopPreviewAudio();
  exitSearch();
  closeAddressEditor();
  hideContextMenu();
  closeMoreMenu();
  closeMenu($("drive-menu"));

  const dl = viewIs("downloads");
  showInView(FILE_VIEW_ONLY, !dl);
  showInView(SELECT_MODE_BUTTONS, false);
  $("add-download-btn").style.display = dl ? "" : "none";
  $("downloads-btn").textContent = t(dl ? "fileExplorerBtn" : "downloadsBtn");
  $("preview-pane").style.display = previewEnabled && !dl ? "block" : "none";
  $("file-area").classList.remove("drag-over");
  const fl = emptyFileList();
  fl.classList.toggle("dl-view", dl);
  // The download rows are no list of entries to choose from.
  fl.setAttribute("role", dl ? "region" : "listbox");
  fl.setAttribute("aria-label", dl ? "Downloads" : "Files");
  if (dl) fl.removeAttribute("aria-multiselectable");
  else fl.setAttribute("aria-multiselectable", "true");
  if (dl) {
    // The hidden pane must not keep a clip streaming; it shows no preview afterwards.
    clearPreview();
    fl.classList.remove("details");
    currentDlItems = [];
    $("sb-items").textContent = "";
    $("sb-sel").textContent = "";
    $("sb-drive").textContent = "";
    if (backend) backend.get_downloads();
    refreshQueueState();
  } else {
    navigateTo(currentPath || currentDrive);
  }
}

// ---- drawing ----

function readRows(json) {
  let list;
  try { list = JSON.parse(json); } catch (e) { list = null; }
  if (!Array.isArray(list)) return [];
  return list.filter(function (r) { return r && typeof r === "object"; });
}

function clampPercent(p) {
  const n = Number(p);
  return isFinite(n) ? Math.max(0, Math.min(100, n)) : 0;
}

function dlSummary(rows) {
  const active = rows.filter(function (r) { return RUNNING.has(r.status); });
  const n = rows.length, a = active.length;
  if (a > 0) {
    const speed = active.reduce(function (s, r) { return s + (Number(r.speed) || 0); }, 0);
    return a + tr(" active") + " • " + speed.toFixed(1) + " MB/s" + (n > a ? " • " + n + tr(" total") : "");
  }
  if (n === 0) return "Downloads";
  const done = rows.filter(function (r) { return r.status === "completed"; }).length;
  return plural(n, tr(" item"), tr(" items")) + (done > 0 ? " • " + done + tr(" completed") : "");
}

// Line icons of the status badge, drawn in the badge's colour.
const DL_ICON_PATHS = {
  completed: '<path d="M5 12.5l4.5 4.5L19 7.5"/>',
  paused: '<path d="M9 6v12M15 6v12"/>',
  failed: '<path d="M7 7l10 10M17 7L7 17"/>',
  cancelled: '<circle cx="12" cy="12" r="8"/><path d="M8.5 12h7"/>',
  other: '<circle cx="12" cy="12" r="8"/><circle cx="12" cy="12" r="1.6" fill="currentColor"/>',
};

function statusIcon(status) {
  if (status === "downloading") return '<span class="dl-spin"></span>';
  const paths = DL_ICON_PATHS[status] || DL_ICON_PATHS.other;
  return '<svg width="19" height="19" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" ' +
    'stroke-linecap="round" stroke-linejoin="round">' + paths + "</svg>";
}

// The row's buttons: [label, action, class].
function rowButtons(r) {
  const s = r.status;
  if (RUNNING.has(s)) {
    return (r.resumable === true ? [["Pause", "pause", ""]] : []).concat([["Cancel", "cancel", "danger"]]);
  }
  if (s === "queued") return [["Start now", "startnow", ""], ["Cancel", "cancel", "danger"]];
  if (s === "paused") return [["Resume", "resume", ""], ["Delete", "delete", "ghost"]];
  if (s === "completed") return [["Open", "open", ""], ["Folder", "reveal", "ghost"], ["Delete", "delete", "ghost"]];
  if (s === "failed" && r.error === DL_NEEDS_LOGIN) return [["Log in…", "login", ""], ["Delete", "delete", "ghost"]];
  if (s === "failed") return [["Retry", "resume", ""], ["Delete", "delete", "ghost"]];
  // A cancelled download left no file behind: it can be fetched again or taken off the list.
  if (s === "cancelled") return [["Retry", "resume", ""], [t("removeFromList"), "remove", "ghost"]];
  return (r.resumable === true ? [["Resume", "resume", ""]] : []).concat([["Delete", "delete", "ghost"]]);
}

// Host texts of a failed job that the page shows in its own language.
// (Jobs that failed so before this text was chosen come back from the jobs file with the old one.)
const DL_ERROR_KEYS = { "Checksum does not match": "dlChecksumMismatch", "Checksum mismatch": "dlChecksumMismatch" };

function mbText(bytes) { return (Math.max(0, Number(bytes) || 0) / 1048576).toFixed(1); }

function detailText(r) {
  if (r.status === "failed" && typeof r.error === "string" && r.error !== "") {
    return DL_ERROR_KEYS[r.error] ? t(DL_ERROR_KEYS[r.error]) : r.error;
  }
  if (r.status === "cancelled") return t("dlCancelled");
  // A paused file is not finished: the row says how much of it there is.
  if (r.status === "paused" && Number(r.total) > 0) {
    return t("dlPausedOf").replace("{done}", mbText(r.done)).replace("{total}", mbText(r.total));
  }
  const info = r.info === undefined || r.info === null ? "" : String(r.info);
  if (info !== "") return info;
  if (r.status === "queued") return tr("Waiting in queue…");
  return String(r.status === undefined ? "" : r.status);
}

// The site a link points to ("" when it names none).
function siteOf(url) {
  const m = /^[a-z][a-z0-9+.-]*:\/\/(?:[^@\/?#]*@)?([^\/?#:]+|\[[^\]]+\])/i.exec(String(url || ""));
  return m ? m[1].toLowerCase() : "";
}

// A finished download says how big it is, when it finished and where it came from.
function finishedChipsHtml(r) {
  if (r.status !== "completed") return "";
  const chip = function (cls, text, title) {
    return '<span class="dl-chip ' + cls + '"' + (title ? ' title="' + attr(title) + '"' : "") + ">" + escapeHtml(text) + "</span>";
  };
  return (Number(r.total) > 0 ? chip("dl-size", fmtBytes(r.total)) : "") +
    (typeof r.date === "string" && r.date !== "" ? chip("dl-date", r.date) : "") +
    (siteOf(r.url) !== "" ? chip("dl-site", siteOf(r.url), r.url) : "");
}

function rowHtml(r) {
  const s = String(r.status === undefined ? "" : r.status);
  const name = r.name ? String(r.name) : "Download";
  const hasBar = WITH_PROGRESS.has(s);
  // A job still in the table can be dragged to another place in the queue by its handle.
  const inQueue = s !== "completed";
  let html = '<div class="dl-row" id="dl-' + attr(r.id) + '" data-id="' + attr(r.id) + '"' + (inQueue ? ' draggable="true"' : "") + ">" +
    (inQueue ? '<span class="dl-handle" title="Drag to change the order" aria-hidden="true">⋮⋮</span>' : '<span class="dl-handle-space"></span>') +
    '<div class="dl-ico ' + attr(s) + '">' + statusIcon(s) + "</div>" +
    '<div class="dl-main"><div class="dl-title">' + escapeHtml(name) + "</div>";
  if (hasBar) {
    html += '<div class="dl-prog"><div class="dl-track"><div class="dl-fill" style="width:' + clampPercent(r.progress) +
      '%"></div></div><span class="dl-pct">' + escapeHtml(r.progress === undefined ? 0 : r.progress) + "%</span></div>";
  }
  html += '<div class="dl-detail"><span class="dl-info">' + escapeHtml(detailText(r)) + "</span>";
  if (Number(r.segments) > 1 && (hasBar || s === "cancelled" || s === "failed")) {
    html += '<span class="dl-chip">' + Number(r.segments) + escapeHtml(tr(" connections")) + "</span>";
  }
  html += limitChipHtml(r) + finishedChipsHtml(r);
  if (r.verified === true) html += '<span class="dl-chip dl-verified">' + escapeHtml(t("dlVerified")) + "</span>";
  html += '</div></div><div class="dl-actions">' + rowButtons(r).map(function (b) {
    return '<button class="dl-btn ' + b[2] + '" data-act="' + b[1] + '">' + escapeHtml(tr(b[0])) + "</button>";
  }).join("") + "</div></div>";
  return html;
}

function displayDownloads(json) {
  if (!viewIs("downloads")) return;
  const rows = readRows(json);
  currentDlItems = rows;
  const fl = $("file-list");
  const scroll = fl.scrollTop;
  const anyFinished = rows.some(function (r) { return FINISHED.has(r.status); });
  let html = '<div class="dl-toolbar"><span class="dl-summary">' + escapeHtml(dlSummary(rows)) + "</span>" +
    '<span class="dl-spacer"></span>' + queueToolbarHtml() + '<button class="ghost dl-tb-btn" data-act="add">' + escapeHtml(tr("+ Add Download")) + '</button>' +
    '<button class="ghost dl-tb-btn" data-act="add-several">Add several…</button>' +
    '<button class="ghost dl-tb-btn" data-act="clear"' + (anyFinished ? "" : " disabled") + ">" + escapeHtml(tr("Clear finished")) + "</button></div>";
  if (rows.length === 0) {
    html += '<div class="dl-empty"><div class="dl-empty-ico">⬇</div><div class="dl-empty-title">' + escapeHtml(tr("No downloads yet")) + "</div>" +
      '<div class="dl-empty-hint">' + escapeHtml(tr("Paste a link here or press “+ Add Download”.")) + "</div></div>";
  }
  html += rows.map(rowHtml).join("");
  fl.innerHTML = html;
  fl.scrollTop = scroll;
  const active = rows.filter(function (r) { return RUNNING.has(r.status); }).length;
  $("sb-items").textContent = plural(rows.length, tr(" download"), tr(" downloads")) + (active > 0 ? " • " + active + tr(" active") : "");
}

function onDownloadsListUpdated(json) { displayDownloads(json); }

// Patches one drawn row; progress for rows not drawn is dropped. The summary's rate follows the
// signals too, since lists only come with changes of state.
function onDownloadProgress(id, name, percent, info, speed) {
  const row = document.getElementById("dl-" + id);
  if (!row || !viewIs("downloads")) return;
  const r = dlFind(id);
  // A row that no longer runs keeps its own text: no rate or time left for a stopped job.
  if (r && !RUNNING.has(r.status)) return;
  if (r) {
    r.speed = Number(speed) || 0;
    const summary = document.querySelector("#file-list .dl-summary");
    if (summary) summary.textContent = dlSummary(currentDlItems);
  }
  const fill = row.querySelector(".dl-fill");
  if (fill) fill.style.width = clampPercent(percent) + "%";
  const pct = row.querySelector(".dl-pct");
  if (pct) pct.textContent = percent + "%";
  row.querySelector(".dl-info").textContent = info === undefined || info === null ? "" : String(info);
}

function onDownloadComplete(id, status, name) {
  if (status === "completed") showToast("Download completed: " + name);
}

// ---- row actions ----

function revealDownload(path) {
  const s = String(path || "");
  const folder = s.slice(0, Math.max(0, s.lastIndexOf("\\")));
  if (folder !== "" && backend) backend.shell_open(folder);
}

// Asks first, then sends this row's file to the Recycle Bin; the host redraws the list.
function deleteDownload(r) {
  if (!backend) return;
  if (!r.path) { backend.cancel_download(r.id); return; }
  const texts = deleteTexts([String(r.path)], false);
  openConfirmModal(texts[0], texts[1], function () {
    backend.delete_download(r.id, function (answer) {
      if (answer === "recycled") showToast(t("dlRecycled").replace("{name}", baseName(r.path)));
    });
  });
}

function copyDownloadUrl(r) {
  if (backend) backend.set_clipboard_text(String(r.url));
  showToast("URL copied");
}

function clearCompletedDls() {
  if (backend) backend.clear_completed_downloads();
}

const DL_ACTIONS = {
  pause: function (r) { backend.pause_download(r.id); },
  cancel: function (r) { backend.cancel_download(r.id); },
  resume: function (r) { backend.retry_download(r.id); },
  open: function (r) { if (r.path) backend.open_file(r.path); },
  reveal: function (r) { revealDownload(r.path); },
  delete: deleteDownload,
  remove: function (r) { backend.remove_download(r.id); },
  login: function (r) { openDownloadLogin(r); },
};

function onDownloadsClick(e) {
  if (!viewIs("downloads")) return;
  const btn = e.target.closest("button[data-act]");
  if (!btn || btn.disabled) return;
  const act = btn.getAttribute("data-act");
  if (act === "add") { openDownloadOverlay(); return; }
  if (act === "add-several") { openAddSeveral(); return; }
  if (act === "clear") { clearCompletedDls(); return; }
  const row = btn.closest(".dl-row");
  const r = row ? dlFind(row.getAttribute("data-id")) : null;
  if (queueAction(act, r)) return;
  if (r && backend && DL_ACTIONS[act]) DL_ACTIONS[act](r);
}

// ---- context menu ----

function rowMenuEntries(r) {
  const s = r.status, list = [];
  const act = function (name) { return function () { if (backend) DL_ACTIONS[name](r); }; };
  if (s === "completed" && r.path) {
    list.push({ label: tr("Open"), action: act("open") });
    list.push({ label: tr("Show in folder"), action: act("reveal") });
  }
  if (s === "downloading" && r.resumable === true) list.push({ label: tr("Pause"), action: act("pause") });
  if (s === "paused") list.push({ label: tr("Resume"), action: act("resume") });
  if (s === "failed" || s === "cancelled") list.push({ label: tr("Retry"), action: act("resume") });
  queueMenuEntries(r).forEach(function (x) { list.push(x); });
  if (RUNNING.has(s) || s === "queued") list.push({ label: tr("Cancel"), action: act("cancel") });
  if (r.url) list.push({ label: tr("Copy URL"), action: function () { copyDownloadUrl(r); } });
  if (r.url && s === "completed") list.push({ label: tr("Download again"), action: function () { openDownloadOverlay(String(r.url)); } });
  if (r.path && s !== "cancelled") list.push({ label: tr("Delete"), action: act("delete") });
  if (!RUNNING.has(s) && s !== "queued") list.push({ label: t("removeFromList"), action: act("remove") });
  list.push("sep");
  return list;
}

// Called by the file list's right-click while the downloads view is open.
function downloadsMenuEntries(e) {
  const row = e.target.closest(".dl-row");
  const r = row ? dlFind(row.getAttribute("data-id")) : null;
  return (r ? rowMenuEntries(r) : []).concat([
    { label: tr("Add download…"), action: function () { openDownloadOverlay(); } },
    { label: tr("Paste URL"), action: pasteDownloadLink },
    { label: tr("Clear finished"), action: clearCompletedDls },
  ]);
}

// ---- pasted and dropped links ----

function pasteDownloadLink() {
  hideContextMenu();
  if (!backend || typeof backend.get_clipboard_text !== "function") {
    showToast("Clipboard access not available");
    return;
  }
  backend.get_clipboard_text(function (text) {
    const s = typeof text === "string" ? text.trim() : "";
    if (s === "") showToast("Clipboard is empty");
    else if (s.startsWith("http")) openDownloadOverlay(s);
    else showToast("Clipboard does not contain a valid URL");
  });
}

function droppedLink(data) {
  const text = data.getData("text/uri-list") || data.getData("text/plain") || "";
  return text.split(/\r?\n/)[0].trim();
}

function wireDownloads() {
  $("downloads-btn").addEventListener("click", toggleDownloadsView);
  $("add-download-btn").addEventListener("click", function () { openDownloadOverlay(); });
  $("file-list").addEventListener("click", onDownloadsClick);
  wireDownloadQueue();

  const area = $("file-area");
  const over = function (e) {
    // A row dragged to another place in the queue is no link brought in.
    if (!viewIs("downloads") || carriesJob(e)) return;
    e.preventDefault();
    const now = Date.now();
    if (now - lastDragMark >= DRAG_MARK_MS) {
      lastDragMark = now;
      area.classList.add("drag-over");
    }
  };
  area.addEventListener("dragenter", over);
  area.addEventListener("dragover", over);
  // A new drag is marked at once: the throttle only spaces the marks of one drag.
  const unmark = function () {
    area.classList.remove("drag-over");
    lastDragMark = 0;
  };
  area.addEventListener("dragleave", function (e) {
    if (e.relatedTarget && area.contains(e.relatedTarget)) return;
    unmark();
  });
  area.addEventListener("drop", function (e) {
    if (!viewIs("downloads")) return;
    e.preventDefault();
    unmark();
    const link = e.dataTransfer ? droppedLink(e.dataTransfer) : "";
    if (link.startsWith("http")) openDownloadOverlay(link);
  });
}
