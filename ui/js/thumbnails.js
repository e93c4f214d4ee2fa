// Thumbnails made by the host: asks for the pictures of the picture and video entries drawn (the request
// replaces the one before, so entries scrolled out of view are dropped), keeps what arrives for
// the folder shown and puts it into the drawn tile or row. Where the host makes none (its answer
// -1, or no such method) the page loads the picture files itself as before.
// State: `thumbs`. folderview.js calls hostThumbnail and wantThumbnails; startup.js connects
// thumbnail_ready to onThumbnailReady.
"use strict";

const thumbs = {
  host: undefined,   // true: the host makes them; false: it does not; undefined: not known yet
  folder: null,      // the folder the pictures below belong to
  got: new Map(),    // path -> { url, mtime } delivered by the host
  asked: new Map(),  // path -> mtime of the entry when its picture was asked for
  none: new Set(),   // "path|mtime" of files the host made no picture of
  lastAsk: "",       // the paths of the last request, as sent
  scheduled: false,
};

// The size, in device pixels, of the pictures the view shows.
function thumbnailPixels() {
  return Math.round((viewMode === "details" ? 22 : 48) * (window.devicePixelRatio || 1));
}

// The picture of a picture entry: the host's data URL, "" while there is none (the page shows
// its icon), or null when the page is to load the file itself.
function hostThumbnail(entry) {
  if (thumbs.host === false || typeof backend === "undefined" || typeof backend.request_thumbnails !== "function") return null;
  if (thumbs.folder !== currentPath) return "";
  const got = thumbs.got.get(entry.path);
  return got && got.mtime === entry.mtime ? got.url : "";
}

// Pictures, and videos (a frame of each) where the host makes thumbnails.
function hasThumbnail(entry) { return isImage(entry.name) || (thumbs.host !== false && isVideo(entry.name)); }

// Asks, once the current frame is drawn, for the pictures of the drawn entries that lack one.
function wantThumbnails() {
  if (thumbs.scheduled || thumbs.host === false) return;
  thumbs.scheduled = true;
  requestAnimationFrame(askThumbnails);
}

function askThumbnails() {
  thumbs.scheduled = false;
  if (typeof backend === "undefined" || typeof backend.request_thumbnails !== "function") return;
  if (thumbs.folder !== currentPath) {
    thumbs.folder = currentPath;
    thumbs.got.clear();
    thumbs.asked.clear();
    thumbs.none.clear();
  }
  // The entries on screen first, then those drawn around them.
  const inView = [], around = [];
  const view = $("file-list").getBoundingClientRect();
  fv.drawn.forEach(function (el, i) {
    const entry = entryAtIndex(i);
    if (!entry || entry.is_dir || !hasThumbnail(entry) || thumbs.none.has(entry.path + "|" + entry.mtime)) return;
    const got = thumbs.got.get(entry.path);
    if (got && got.mtime === entry.mtime) return;
    const box = el.getBoundingClientRect();
    (box.bottom > view.top && box.top < view.bottom ? inView : around).push(entry.path);
    thumbs.asked.set(entry.path, entry.mtime);
  });
  const ask = JSON.stringify(inView.concat(around));
  if (ask === thumbs.lastAsk) return;
  thumbs.lastAsk = ask;
  Promise.resolve(backend.request_thumbnails(ask, thumbnailPixels())).then(function (answer) {
    if (thumbs.host !== undefined) return;
    thumbs.host = typeof answer === "number" && answer >= 0;
    // A host without thumbnails: draw the pictures the page's own way.
    if (!thumbs.host && fv.space) redrawAll();
  });
}

function onThumbnailReady(path, url) {
  if (thumbs.folder !== currentPath || !thumbs.asked.has(path)) return;
  const mtime = thumbs.asked.get(path);
  thumbs.asked.delete(path);
  // The next request is for the entries still without a picture.
  thumbs.lastAsk = "";
  if (!url) { thumbs.none.add(path + "|" + mtime); return; }
  thumbs.got.set(path, { url: String(url), mtime: mtime });
  fv.drawn.forEach(function (el, i) {
    const entry = entryAtIndex(i);
    if (!entry || entry.path !== path || entry.mtime !== mtime) return;
    const icon = el.querySelector(".file-icon, .details-icon");
    if (!icon) return;
    const img = document.createElement("img");
    img.className = viewMode === "details" ? "details-thumb" : "file-thumb";
    img.draggable = false;
    img.alt = "";
    img.decoding = "async";
    img.src = url;
    icon.replaceWith(img);
  });
}
