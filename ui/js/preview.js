// Preview pane beside the file list: pictures, a looping silent clip of a video, a ten-second
// excerpt of music on a record that waits for Play, the head of a text file, or a folder's contents.
// State: previewEnabled, previewedPath, previewSeq (answers to older previews are dropped), the
// still-frame run the pane waits for (thumbnailWait).
// Others call showPreview, clearPreview, togglePreview, setPreviewEnabled, stopPreviewAudio and
// dropPreviewOfGoneEntry; startup.js connects onVideoThumbnailReady.
"use strict";

const PREVIEW_TEXT_CHARS = 2500;
const PREVIEW_LOOP_SECONDS = 10;
const AUDIO_START_TIMEOUT_MS = 8000;

let previewEnabled = false;
// Bumped by every preview and by clearing the pane: an answer asked for under an older number
// belongs to an entry that is no longer shown and is dropped.
let previewSeq = 0;
// The entry the pane shows, or "" when it is empty.
let previewedPath = "";

// ---- the pane ----

function previewPane() { return $("preview-pane"); }

// Empties the pane. Media elements are unloaded so that a clip stops streaming at once.
function emptyPreviewPane() {
  const pane = previewPane();
  pane.querySelectorAll("video").forEach(function (v) {
    v.pause();
    v.removeAttribute("src");
    v.load();
  });
  pane.textContent = "";
  return pane;
}

// The host makes a still frame in the background: the request answers a ticket at once and
// "video_thumbnail_ready" brings the picture. { ticket (null until the request is answered),
// show(dataUrl) } while the pane waits; a picture that comes before the ticket waits in
// thumbnailArrived.
let thumbnailWait = null;
let thumbnailArrived = null;

// The pane moves on: the host stops making a still frame nobody waits for any longer.
function dropThumbnailRun() {
  if (!thumbnailWait) return;
  thumbnailWait = null;
  thumbnailArrived = null;
  if (backend && typeof backend.cancel_video_thumbnail === "function") backend.cancel_video_thumbnail();
}

function onVideoThumbnailReady(ticket, dataUrl) {
  const wait = thumbnailWait;
  if (!wait) return;
  if (wait.ticket === null) { thumbnailArrived = { ticket: ticket, dataUrl: dataUrl }; return; }
  if (wait.ticket !== ticket) return;
  thumbnailWait = null;
  wait.show(dataUrl);
}

function clearPreview() {
  dropThumbnailRun();
  dropPdf();
  previewSeq++;
  previewedPath = "";
  stopPreviewAudio();
  emptyPreviewPane();
}

function setPreviewEnabled(flag) {
  previewEnabled = flag;
  syncCheck("preview-check", flag);
  previewPane().style.display = flag && !viewIs("downloads") ? "block" : "none";
}

function togglePreview() {
  setPreviewEnabled($("preview-check").checked);
  if (previewEnabled && selectedFilePath) showPreview(selectedFilePath);
  else if (!previewEnabled) clearPreview();
  else stopPreviewAudio();
  if (backend) backend.set_preview_enabled(previewEnabled);
}

// After a listing of the folder that holds the previewed entry: an entry that is no longer there
// (deleted, renamed, moved away) is not shown any longer.
function dropPreviewOfGoneEntry() {
  if (!previewedPath || viewIs("downloads") || viewIs("search")) return;
  const holder = parentPath(previewedPath);
  if (holder === null || pathKey(holder) !== pathKey(currentPath)) return;
  if (!shownEntry(previewedPath)) clearPreview();
}

function stopPreviewAudio() {
  const audio = window._previewAudio;
  if (!audio) return;
  window._previewAudio = null;
  audio.pause();
  audio.removeAttribute("src");
  audio.load();
}

// A message in the pane: its lines as plain text, `muted` in the muted colour.
function showPreviewMessage(lines, muted) {
  const box = document.createElement("div");
  box.className = "preview-msg" + (muted ? " muted" : "");
  [].concat(lines).forEach(function (line, i) {
    const el = document.createElement("div");
    if (i > 0) el.className = "preview-small";
    el.textContent = line;
    box.appendChild(el);
  });
  emptyPreviewPane().appendChild(box);
}

// Media URL of the loopback server; the host hands the page its per-run token, if any, the
// same way as the picture base.
function mediaUrl(port, path) {
  let url = "http://127.0.0.1:" + port + "/file?path=" + encodeURIComponent(path);
  const token = window.__mediaToken;
  if (typeof token === "string" && token !== "") url += "&token=" + encodeURIComponent(token);
  return url;
}

function previewMediaElement(tag, src) {
  const el = document.createElement(tag);
  el.className = "preview-media";
  el.draggable = false;
  el.src = src;
  return el;
}

// A Play/Pause button for a media element; its label follows what the element does.
function playPauseButton(media, play) {
  const btn = document.createElement("button");
  btn.type = "button";
  btn.className = "ghost preview-play";
  const show = function () {
    const playing = !media.paused;
    btn.textContent = playing ? "❚❚ Pause" : "▶ Play";
    btn.setAttribute("aria-pressed", playing ? "true" : "false");
  };
  btn.addEventListener("click", function (e) {
    e.stopPropagation();
    if (media.paused) play(); else media.pause();
  });
  media.addEventListener("play", show);
  media.addEventListener("pause", show);
  show();
  return btn;
}

// ---- previewing ----

function showPreview(path) {
  dropThumbnailRun();
  dropPdf();
  stopPreviewAudio();
  emptyPreviewPane();
  const seq = ++previewSeq;
  previewedPath = path;
  const current = function () { return seq === previewSeq; };
  const entry = shownEntry(path);
  if (insideArchive(path) && !(entry && entry.is_dir)) {
    previewArchiveEntry(path, current);
  } else if (entry && entry.is_dir) {
    if (backend) previewFolder(path, current);
    else showPreviewMessage("Preview not available", true);
  } else if (isImage(path)) {
    previewPicture(path, current);
  } else if (!backend) {
    showPreviewMessage("Preview not available", true);
  } else if (isVideo(path)) {
    previewVideo(path, current);
  } else if (isAudio(path)) {
    previewAudio(path, current);
  } else if (isText(path)) {
    if (previewFormatted && richKind(path) !== "" && typeof backend.read_preview_text === "function") previewRich(path, current);
    else previewText(path, current);
  } else if (richKind(path) !== "" && typeof backend.read_preview_text === "function") {
    previewRich(path, current);
  } else if (isPdf(path) && canPreviewPdf()) {
    previewPdf(path, current);
  } else if (isFont(path) && typeof backend.read_file_part === "function") {
    previewFont(path, current);
  } else if (archiveEndingOf(path) !== "" && typeof backend.list_archive === "function") {
    // An archive shows its top entries, as a folder does: its listing reads only its headers.
    previewFolder(path + "|", current);
  } else {
    showPreviewMessage("Preview not available", true);
  }
}

function previewPicture(path, current) {
  const img = previewMediaElement("img", localFileUrl(path));
  img.alt = "";
  img.addEventListener("error", function () {
    if (current()) showPreviewMessage("Preview failed", false);
  });
  previewPane().appendChild(img);
}

function previewVideo(path, current) {
  backend.get_video_server_port().then(function (port) {
    if (!current()) return;
    if (!port) { showPreviewMessage("Video server unavailable", true); return; }
    const video = previewMediaElement("video", mediaUrl(port, path));
    video.muted = true;
    video.autoplay = true;
    video.playsInline = true;
    video.controls = false;
    video.loop = false;
    let failed = false;
    const fail = function () {
      if (failed || !current()) return;
      failed = true;
      videoFallback(path, current);
    };
    const restart = function () {
      video.currentTime = 0;
      const p = video.play();
      if (p) p.catch(function (e) { if (e && e.name === "NotSupportedError") fail(); });
    };
    video.addEventListener("loadedmetadata", restart);
    video.addEventListener("timeupdate", function () {
      if (video.currentTime >= PREVIEW_LOOP_SECONDS) restart();
    });
    video.addEventListener("error", fail);
    const pane = previewPane();
    pane.appendChild(video);
    pane.appendChild(playPauseButton(video, function () { video.play().catch(function () {}); }));
  }, function () { if (current()) showPreviewMessage("Video server unavailable", true); });
}

// A still frame from the host in place of a video the web view cannot play.
function videoFallback(path, current) {
  const show = function (dataUrl) {
    if (!current()) return;
    if (typeof dataUrl !== "string") { showPreviewMessage("Preview not available", true); return; }
    if (dataUrl === "") { showPreviewMessage(["Preview not available", baseName(path)], true); return; }
    const img = previewMediaElement("img", dataUrl);
    img.alt = "";
    emptyPreviewPane().appendChild(img);
  };
  const failed = function () { if (current()) showPreviewMessage("Preview not available", true); };
  dropThumbnailRun();
  const wait = { ticket: null, show: show };
  thumbnailWait = wait;
  backend.request_video_thumbnail(path).then(function (ticket) {
    if (thumbnailWait !== wait) return;
    // A host without background runs: the still frame comes as the answer of the call itself.
    if (ticket === undefined) { thumbnailWait = null; backend.get_video_thumbnail(path).then(show, failed); return; }
    if (!ticket) { thumbnailWait = null; show(""); return; }
    wait.ticket = ticket;
    const early = thumbnailArrived;
    thumbnailArrived = null;
    if (early && early.ticket === ticket) onVideoThumbnailReady(early.ticket, early.dataUrl);
  }, function () {
    if (thumbnailWait === wait) thumbnailWait = null;
    failed();
  });
}

function previewText(path, current) {
  backend.read_text_file(path).then(function (text) {
    if (!current()) return;
    text = typeof text === "string" ? text : "";
    if (text === "") { showPreviewMessage("Empty file", true); return; }
    const wrap = document.createElement("div");
    wrap.className = "preview-text-wrap";
    const pre = document.createElement("pre");
    pre.className = "preview-text";
    pre.dir = "auto";
    const long = text.length >= PREVIEW_TEXT_CHARS;
    pre.textContent = long ? text.slice(0, PREVIEW_TEXT_CHARS) + "..." : text;
    wrap.appendChild(pre);
    if (long) {
      const note = document.createElement("div");
      note.className = "preview-note";
      note.textContent = t("largeText");
      wrap.appendChild(note);
    }
    offerFormatted(wrap, path, current);
    emptyPreviewPane().appendChild(wrap);
  }, function () { if (current()) showPreviewMessage("Empty file", true); });
}

// ---- music ----

function recordViewHtml(name) {
  return '<div class="vinyl-wrap">' +
    '<div class="vinyl-stage"><div class="vinyl"><div class="vinyl-label"></div><div class="vinyl-hole"></div></div>' +
    '<div class="vinyl-sheen"></div></div>' +
    '<div class="eq"><span></span><span></span><span></span><span></span><span></span></div>' +
    '<div class="vinyl-name">' + escapeHtml(name) + '</div>' +
    '<div class="vinyl-time">loading…</div><div class="vinyl-controls"></div></div>';
}

function showAudioFailure(lines, name) {
  const box = document.createElement("div");
  box.className = "preview-audio-fail";
  box.innerHTML = '<div class="disc">💿</div>';
  lines.concat([name]).forEach(function (line, i) {
    const el = document.createElement("div");
    if (i === lines.length) el.className = "preview-small";
    el.textContent = line;
    box.appendChild(el);
  });
  emptyPreviewPane().appendChild(box);
}

function previewAudio(path, current) {
  backend.get_video_server_port().then(function (port) {
    if (!current()) return;
    if (!port) { showPreviewMessage("Audio server unavailable", true); return; }
    const name = baseName(path);
    const pane = emptyPreviewPane();
    pane.innerHTML = recordViewHtml(name);
    const disc = pane.querySelector(".vinyl");
    const timeLine = pane.querySelector(".vinyl-time");
    const audio = new Audio();
    audio.preload = "auto";
    audio.volume = 0.9;
    audio.src = mediaUrl(port, path);
    window._previewAudio = audio;

    let start = 0, begun = false, started = false, failed = false;
    const fail = function (lines) {
      if (failed || started || window._previewAudio !== audio) return;
      failed = true;
      clearTimeout(timer);
      stopPreviewAudio();
      showAudioFailure(lines, name);
    };
    const timer = setTimeout(function () {
      if (!begun) fail(["Cannot preview this file", "(unsupported or wrong format)"]);
    }, AUDIO_START_TIMEOUT_MS);
    // Some formats signal only one of loadedmetadata and canplay: whichever comes first
    // places the excerpt, once. It plays only when the user presses Play: music never starts
    // by itself.
    const begin = function () {
      if (begun || failed) return;
      begun = true;
      clearTimeout(timer);
      const d = audio.duration;
      start = isFinite(d) && d > 22 ? d / 2 : 0;
      audio.currentTime = start;
      timeLine.textContent = "0.0s / 10s preview";
      pane.querySelector(".vinyl-controls").appendChild(playPauseButton(audio, function () {
        audio.play().then(function () { started = true; }, function () { fail(["Cannot play this audio"]); });
      }));
    };
    audio.addEventListener("loadedmetadata", begin);
    audio.addEventListener("canplay", begin);
    audio.addEventListener("playing", function () { started = true; disc.classList.add("playing"); });
    audio.addEventListener("pause", function () { disc.classList.remove("playing"); });
    audio.addEventListener("timeupdate", function () {
      if (!begun) return;
      if (audio.currentTime >= start + PREVIEW_LOOP_SECONDS) audio.currentTime = start;
      timeLine.textContent = Math.max(0, audio.currentTime - start).toFixed(1) + "s / 10s preview";
    });
    audio.addEventListener("error", function () { fail(["Cannot preview this audio"]); });
  }, function () { if (current()) showPreviewMessage("Audio server unavailable", true); });
}

// ---- folders ----

// The listing of a folder preview comes back as a directory_listing signal, which names no
// folder. Signals of a call arrive before its result, so the last listing that came in before
// the preview's list_directory call resolved is the folder's; one that arrived earlier and was
// followed by another belonged to the file view and is handed on to it.
const folderWait = { pending: 0, held: null };

function folderPreviewReceiver(json) {
  const earlier = folderWait.held;
  folderWait.held = json;
  if (earlier !== null) onDirectoryListing(earlier);
  backend._previewCallback = folderPreviewReceiver;
}

function takeFolderListing(answered) {
  const json = folderWait.held;
  folderWait.held = null;
  if (--folderWait.pending === 0 && backend._previewCallback === folderPreviewReceiver) backend._previewCallback = null;
  if (answered) return json;
  if (json !== null) onDirectoryListing(json);
  return null;
}

function previewFolder(path, current) {
  folderWait.pending++;
  backend._previewCallback = folderPreviewReceiver;
  (insideArchive(path) ? backend.list_archive(path) : backend.list_directory(path)).then(function () {
    const json = takeFolderListing(true);
    if (current()) showFolderListing(json);
  }, function () {
    takeFolderListing(false);
    if (current()) showFolderListing(null);
  });
}

function showFolderListing(json) {
  let list;
  try { list = JSON.parse(json); } catch (e) { list = null; }
  if (!Array.isArray(list) || list.length === 0) { showPreviewMessage("Empty folder", true); return; }
  const box = document.createElement("div");
  box.className = "preview-folder";
  box.innerHTML = list.map(function (e) {
    const name = String(e.name || "");
    return '<div class="preview-folder-item"><span class="pf-icon">' + (e.is_dir ? "📁" : fileEmoji(name)) +
      '</span><span class="pf-name">' + escapeHtml(limitName ? shortenName(name) : name) + "</span></div>";
  }).join("");
  emptyPreviewPane().appendChild(box);
}
