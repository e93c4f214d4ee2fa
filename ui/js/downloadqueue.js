// Downloads view, the queue and its speed: the order of the jobs (Move up/down, dragging a row by
// its handle), "Start now", holding and releasing the whole queue, the speed limit of all
// downloads with the number that run at once, and one download's own limit.
// State: what the host said of the queue (held, limit, downloads at once), the limit dialog's job.
// downloads.js calls queueToolbarHtml, limitChipHtml, queueMenuEntries, queueAction,
// refreshQueueState, carriesJob and wireDownloadQueue; dragdrop.js calls carriesJobRow.
"use strict";

const DL_DRAG_TYPE = "application/x-oskeli-download";
const KB = 1024, MB = 1048576;

const dlQueue = { held: false, limit: 0, active: 3 };
let dlLimitJob = null;  // the row whose own limit the dialog sets; null: all downloads

// "512 KB/s", "2.5 MB/s".
function fmtRate(bytesPerSecond) {
  const b = Math.max(0, Number(bytesPerSecond) || 0);
  if (b >= MB) return (b / MB).toFixed(b % MB === 0 ? 0 : 1) + " MB/s";
  return Math.round(b / KB) + " KB/s";
}

// Rows of jobs still in the table (history rows are all "completed"), in queue order.
function queueRows() {
  return currentDlItems.filter(function (r) { return r.status !== "completed"; });
}

function queueToolbarHtml() {
  const speed = dlQueue.limit > 0 ? fmtRate(dlQueue.limit) : "No limit";
  return '<button class="ghost dl-tb-btn dl-speed-btn" data-act="speed" title="Speed limit and downloads at once">' +
    '<svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" ' +
    'stroke-linecap="round" stroke-linejoin="round"><path d="M12 14l4-5"/><path d="M4.9 19a9 9 0 1 1 14.2 0"/></svg>' +
    '<span class="dl-speed-text">' + escapeHtml(speed) + "</span></button>" +
    '<button class="ghost dl-tb-btn dl-hold-btn" data-act="hold" title="' +
    (dlQueue.held ? "Let the queue run again" : "Pause what runs and start nothing more") + '">' +
    '<svg width="13" height="13" viewBox="0 0 24 24" fill="currentColor" stroke="none">' +
    (dlQueue.held ? '<path d="M7 4.5v15l12.5-7.5z"/>' : '<rect x="6" y="5" width="4" height="14" rx="1"/><rect x="14" y="5" width="4" height="14" rx="1"/>') +
    "</svg><span>" + (dlQueue.held ? "Start all" : "Stop all") + "</span></button>";
}

function limitChipHtml(r) {
  const own = Number(r.speed_limit) || 0;
  if (own <= 0 || r.status === "completed") return "";
  return '<span class="dl-chip dl-own-limit" title="This download\'s speed limit">≤ ' + escapeHtml(fmtRate(own)) + "</span>";
}

// Asks the host for the queue's state and the settings it runs by, then redraws the toolbar.
function refreshQueueState() {
  if (!backend) return;
  if (typeof backend.is_queue_held === "function") {
    backend.is_queue_held(function (held) { dlQueue.held = held === true; redrawQueueToolbar(); });
  }
  backend.get_config(function (text) {
    let c = null;
    try { c = JSON.parse(text); } catch (e) { c = null; }
    if (!c || typeof c !== "object") return;
    dlQueue.limit = Number(c.download_speed_limit) || 0;
    dlQueue.active = Number(c.max_active_downloads) || 3;
    redrawQueueToolbar();
  });
}

function redrawQueueToolbar() {
  if (!viewIs("downloads")) return;
  const speed = document.querySelector("#file-list .dl-speed-btn");
  if (!speed) return;
  const wrap = document.createElement("div");
  wrap.innerHTML = queueToolbarHtml();
  speed.nextElementSibling.replaceWith(wrap.children[1]);
  speed.replaceWith(wrap.children[0]);
}

function moveJob(r, delta) {
  const rows = queueRows();
  const at = rows.findIndex(function (x) { return x.id === r.id; });
  if (at < 0) return;
  const to = at + delta;
  if (to < 0 || to >= rows.length) return;
  // Up: before the row above; down: before the row two below (or to the end).
  const before = delta < 0 ? rows[to].id : (rows[at + 2] ? rows[at + 2].id : "");
  backend.move_download(r.id, before);
}

function setQueueHeldFromPage(held) {
  dlQueue.held = held;
  backend.set_queue_held(held);
  redrawQueueToolbar();
}

// Toolbar and row actions of this file; false when `act` is none of them.
function queueAction(act, r) {
  if (!backend) return true;
  if (act === "speed") { openLimitDialog(null); return true; }
  if (act === "hold") { setQueueHeldFromPage(!dlQueue.held); return true; }
  if (act === "startnow" && r) { backend.start_download_now(r.id); return true; }
  if (act === "up" && r) { moveJob(r, -1); return true; }
  if (act === "down" && r) { moveJob(r, 1); return true; }
  if (act === "ownlimit" && r) { openLimitDialog(r); return true; }
  return false;
}

function queueMenuEntries(r) {
  if (r.status === "completed") return [];
  const list = [];
  const act = function (name) { return function () { queueAction(name, r); }; };
  if (r.status === "queued") list.push({ label: tr("Start now"), action: act("startnow") });
  const rows = queueRows();
  const at = rows.findIndex(function (x) { return x.id === r.id; });
  if (at > 0) list.push({ label: tr("Move up"), action: act("up") });
  if (at >= 0 && at < rows.length - 1) list.push({ label: tr("Move down"), action: act("down") });
  list.push({ label: tr("Speed limit…"), action: act("ownlimit") });
  return list;
}

// ---- the speed limit dialog ----

function showLimitValue(bytesPerSecond) {
  const b = Number(bytesPerSecond) || 0;
  $("dl-limit-on").checked = b > 0;
  const inMb = b >= MB;
  $("dl-limit-unit").value = String(inMb ? MB : KB);
  $("dl-limit-value").value = b > 0 ? String(+(b / (inMb ? MB : KB)).toFixed(2)) : (inMb ? "1" : "512");
  syncLimitFields();
}

function syncLimitFields() {
  const on = $("dl-limit-on").checked;
  $("dl-limit-value").disabled = !on;
  $("dl-limit-unit").disabled = !on;
}

function openLimitDialog(r) {
  hideContextMenu();
  dlLimitJob = r;
  $("dl-limit-title").textContent = r ? "Speed limit for this download" : "Download speed";
  $("dl-limit-for").textContent = r ? String(r.name || "Download") : "All downloads together";
  $("dl-active-wrap").style.display = r ? "none" : "";
  $("dl-max-active").value = String(dlQueue.active);
  showLimitValue(r ? r.speed_limit : dlQueue.limit);
  $("dl-limit-error").textContent = "";
  openModal("dl-limit-modal");
}

// The limit the dialog's fields give, bytes per second (0: none); null when they give no number.
function limitFromFields() {
  if (!$("dl-limit-on").checked) return 0;
  const n = Number($("dl-limit-value").value);
  if (!isFinite(n) || n <= 0) return null;
  return Math.max(1, Math.round(n * Number($("dl-limit-unit").value)));
}

function applyLimitDialog() {
  const limit = limitFromFields();
  if (limit === null) {
    $("dl-limit-error").textContent = "Enter a speed above 0";
    return;
  }
  if (dlLimitJob) {
    backend.set_job_speed_limit(dlLimitJob.id, limit);
  } else {
    const active = Math.round(Number($("dl-max-active").value));
    if (!isFinite(active) || active < 1 || active > 16) {
      $("dl-limit-error").textContent = "Downloads at once: 1 to 16";
      return;
    }
    dlQueue.limit = limit;
    dlQueue.active = active;
    backend.set_download_speed_limit(limit);
    backend.set_max_active_downloads(active);
    redrawQueueToolbar();
  }
  closeModal("dl-limit-modal");
}

// ---- dragging rows ----

function dragRowOf(e) {
  const row = e.target.closest ? e.target.closest(".dl-row[draggable]") : null;
  return row && $("file-list").contains(row) ? row : null;
}

// Whether a drag starts on a job's row (dragdrop.js leaves such drags to this file).
function carriesJobRow(e) { return !!dragRowOf(e); }

function carriesJob(e) {
  return !!(e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types || [], DL_DRAG_TYPE) >= 0);
}

function clearDropMarks() {
  document.querySelectorAll("#file-list .dl-drop-before, #file-list .dl-drop-after").forEach(function (el) {
    el.classList.remove("dl-drop-before", "dl-drop-after");
  });
}

// Whether the pointer is over the lower half of `row`.
function lowerHalf(row, e) {
  const b = row.getBoundingClientRect();
  return e.clientY > b.top + b.height / 2;
}

function wireDownloadQueue() {
  const fl = $("file-list");
  fl.addEventListener("dragstart", function (e) {
    const row = viewIs("downloads") ? dragRowOf(e) : null;
    if (!row) return;
    e.dataTransfer.setData(DL_DRAG_TYPE, row.getAttribute("data-id"));
    e.dataTransfer.effectAllowed = "move";
    row.classList.add("dl-dragging");
    e.stopPropagation();
  });
  fl.addEventListener("dragend", function () {
    clearDropMarks();
    fl.querySelectorAll(".dl-dragging").forEach(function (el) { el.classList.remove("dl-dragging"); });
  });
  fl.addEventListener("dragover", function (e) {
    if (!viewIs("downloads") || !carriesJob(e)) return;
    const row = dragRowOf(e);
    e.preventDefault();
    e.stopPropagation();
    e.dataTransfer.dropEffect = "move";
    clearDropMarks();
    if (row) row.classList.add(lowerHalf(row, e) ? "dl-drop-after" : "dl-drop-before");
  });
  fl.addEventListener("drop", function (e) {
    if (!viewIs("downloads") || !carriesJob(e)) return;
    e.preventDefault();
    e.stopPropagation();
    clearDropMarks();
    const id = e.dataTransfer.getData(DL_DRAG_TYPE);
    const row = dragRowOf(e);
    if (!row || !backend) return;
    const target = row.getAttribute("data-id");
    if (target === id) return;
    let before = target;
    if (lowerHalf(row, e)) {
      const rows = queueRows();
      const at = rows.findIndex(function (x) { return x.id === target; });
      before = rows[at + 1] ? rows[at + 1].id : "";
      if (before === id) return;  // already right below the target
    }
    backend.move_download(id, before);
  });

  $("dl-limit-on").addEventListener("change", syncLimitFields);
  $("dl-limit-apply-btn").addEventListener("click", applyLimitDialog);
}
