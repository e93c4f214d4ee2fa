// Paste and delete as background jobs of the host: a panel with one row per running job (bar,
// figures, Cancel), and one toast when a job ends, naming the items that failed.
// State: fileJobs (id -> its row and what to do at its end), fileJobsPending.
// Archive jobs (extract, compress) show the same row; their end is told by the host's own toast.
// Others call startPasteJob, startDeleteJob, startExtractJob and startCompressJob; startup.js
// connects file_job_progress and file_job_done here.
"use strict";

const fileJobs = {};  // id -> { kind, row, onDone, finished }
// Jobs started from this page whose end has not been handled yet.
let fileJobsPending = 0;
// Jobs and job-like requests under way; tests wait for none.
function fileJobStarted() { fileJobsPending++; }
function fileJobEnded() { fileJobsPending--; }

const JOB_VERBS = {
  copy: ["Copying", "copied"], move: ["Moving", "moved"],
  recycle: ["Moving to the Recycle Bin", "moved to the Recycle Bin"], delete: ["Deleting", "deleted"],
  extract: ["Extracting", "extracted"], compress: ["Compressing", "compressed"],
};
// Kinds whose figures are the bytes of one piece of work, and whose end the host tells itself.
const ARCHIVE_JOBS = { extract: true, compress: true };

function jobRecord(id) {
  if (!fileJobs[id]) fileJobs[id] = { kind: "", row: null, onDone: null, finished: null };
  return fileJobs[id];
}

function fmtDuration(seconds) {
  if (seconds < 60) return seconds + " s";
  const m = Math.floor(seconds / 60);
  if (m < 60) return m + " min " + (seconds % 60) + " s";
  return Math.floor(m / 60) + " h " + (m % 60) + " min";
}

function jobRow(id, kind) {
  const rec = jobRecord(id);
  if (kind) rec.kind = kind;
  if (rec.row) return rec.row;
  const row = document.createElement("div");
  row.className = "file-job";
  row.dataset.job = id;
  row.innerHTML = '<div class="file-job-head"><span class="file-job-title"></span>' +
    '<button class="file-job-cancel" type="button">Cancel</button></div>' +
    '<div class="file-job-name"></div><div class="file-job-bar"><div class="file-job-fill"></div></div>' +
    '<div class="file-job-figures">counting…</div>';
  row.querySelector(".file-job-title").textContent = (JOB_VERBS[rec.kind] || ["Working"])[0];
  row.querySelector(".file-job-cancel").addEventListener("click", function () {
    this.disabled = true;
    this.textContent = "Cancelling…";
    backend.cancel_file_job(id);
  });
  $("file-jobs-panel").appendChild(row);
  $("file-jobs-panel").classList.add("open");
  rec.row = row;
  return row;
}

function onFileJobProgress(id, kind, counting, bytesDone, bytesTotal, itemsDone, itemsTotal, current, speed, secondsLeft) {
  if (kind === "properties") { onPropertiesProgress(id, bytesDone, itemsDone); return; }
  const rec = jobRecord(id);
  if (rec.finished) return;
  const row = jobRow(id, kind);
  row.querySelector(".file-job-title").textContent = (JOB_VERBS[kind] || ["Working"])[0];
  row.querySelector(".file-job-name").textContent = current || "";
  const bar = row.querySelector(".file-job-fill");
  const fig = row.querySelector(".file-job-figures");
  row.classList.toggle("counting", !!counting);
  if (counting) {
    bar.style.width = "0%";
    fig.textContent = "counting… " + itemsTotal + " item(s) found";
    return;
  }
  const byBytes = bytesTotal > 0;
  const part = byBytes ? bytesDone / bytesTotal : (itemsTotal > 0 ? itemsDone / itemsTotal : 0);
  bar.style.width = Math.min(100, Math.round(part * 100)) + "%";
  const bits = [];
  if (byBytes) bits.push(fmtBytes(bytesDone) + " of " + fmtBytes(bytesTotal));
  if (!ARCHIVE_JOBS[kind]) bits.push(itemsDone + " of " + itemsTotal + " item(s)");
  if (byBytes && speed > 0) bits.push(fmtBytes(Math.round(speed)) + "/s");
  if (secondsLeft >= 0) bits.push(fmtDuration(secondsLeft) + " left");
  fig.textContent = bits.join(" · ");
}

// The one message at the end of a job: what was done, and the items that failed by name.
function fileJobSummary(kind, count, cancelled, failed) {
  const verbs = JOB_VERBS[kind] || ["", "done"];
  let text;
  if (kind === "copy" || kind === "move") text = t("pasteSuccess").replace("{count}", count);
  else if (kind === "delete") text = count > 0 ? "Deleted " + count + " item(s)" : "Delete failed";
  else text = count > 0 ? "Moved " + count + " item(s) to the Recycle Bin" : "Delete failed";
  if (cancelled) text = "Cancelled: " + count + " item(s) " + verbs[1];
  // When a delete did nothing at all, every item asked for failed: no list of names needed.
  if (failed.length > 0 && (count > 0 || kind === "copy" || kind === "move")) {
    text += ". " + failed.length + (failed.length === 1 ? " item" : " items") + " could not be " + verbs[1] +
      ": " + failed.join(", ");
  }
  return text;
}

// A paste also names the sources that came to stand under a name of their own, and where.
function onFileJobDone(id, kind, count, cancelled, failed, placedFrom, placedAs) {
  const rec = jobRecord(id);
  rec.kind = kind;
  const list = function (v) { return Array.isArray(v) ? v : []; };
  rec.finished = { count: Number(count) || 0, cancelled: !!cancelled, failed: list(failed),
    placedFrom: list(placedFrom), placedAs: list(placedAs) };
  if (rec.row) rec.row.remove();
  if (!document.querySelector("#file-jobs-panel .file-job")) $("file-jobs-panel").classList.remove("open");
  if (!ARCHIVE_JOBS[kind]) showToast(fileJobSummary(kind, rec.finished.count, rec.finished.cancelled, rec.finished.failed));
  if (rec.onDone) finishJob(id);
}

function finishJob(id) {
  const rec = fileJobs[id];
  delete fileJobs[id];
  rec.onDone(rec.finished);
}

// Starts a job through `start(callback)` and calls onDone({count, cancelled, failed, placedFrom, placedAs}) when it
// ends; onDone(null) when the host refused to start it.
function runFileJob(start, onDone) {
  fileJobStarted();
  const ended = function (result) {
    fileJobEnded();
    onDone(result);
  };
  start(function (id) {
    if (typeof id !== "string" || id === "") { ended(null); return; }
    const rec = jobRecord(id);
    rec.onDone = ended;
    if (rec.finished) finishJob(id);
    else jobRow(id, "");
  });
}

function startPasteJob(sources, operation, destination, decisions, onDone) {
  runFileJob(function (cb) {
    backend.start_paste_job(sources, operation, destination, JSON.stringify(decisions), cb);
  }, onDone);
}

function startDeleteJob(paths, permanent, onDone) {
  runFileJob(function (cb) { backend.start_delete_job(JSON.stringify(paths), permanent, cb); }, onDone);
}

// Archive jobs where the host runs them as file jobs; the older one-shot methods otherwise.
function startExtractJob(archive, destination, decisions, password) {
  const answers = JSON.stringify(decisions);
  if (typeof backend.start_extract_job !== "function") {
    if (password === "") backend.extract_zip_asked(archive, destination, answers);
    else backend.extract_archive_asked(archive, destination, answers, password);
    return;
  }
  runFileJob(function (cb) { backend.start_extract_job(archive, destination, answers, password, cb); }, function () {});
}

function startCompressJob(paths, destination, format, level) {
  if (typeof backend.start_compress_job !== "function") {
    backend.compress_to_archive(JSON.stringify(paths), destination, format, level);
    return;
  }
  runFileJob(function (cb) { backend.start_compress_job(JSON.stringify(paths), destination, format, level, cb); }, function () {});
}
