// Folder view: icon tiles and the details table, type names, dates, display names, sorting,
// view mode and the More menu. Only the tiles or rows on screen (plus a margin) are drawn.
// State: the listing shown, the view settings (mode, sort, hidden, extensions), `fv`. Others
// call entryAt, entryCount, entryAtIndex, pathAtIndex, nameAtIndex, fileBytesAtIndex,
// bytesAtPath, indexOfPath, shownEntry, shownPaths, findShownPaths, openEntry, renderEntries,
// drawVisible, typeName, fmtDate, fileEmoji and attr; startup.js connects directory_listing,
// view_mode_changed and show_hidden_changed here.
"use strict";

// The listing shown: an array of entries, a large listing still being parsed (listingtext.js), or
// a large listing parsed into its columns (entrystore.js).
let shownListing = [];

// Readers of the listing go by index or by path (the functions below) and never need every
// entry as an object: drawing reads only the entries it draws, so a large folder's first
// screenful waits for no more than those. A look-up by path or a range of paths needs the whole
// listing and parses a staged one to its end first.
function wholeListing() {
  if (shownListing instanceof StagedListing) {
    const staged = shownListing;
    staged.parseSome(Infinity);
    shownListing = staged.failed ? [] : staged.store;
    if (staged.failed) showUnreadableListing();
  }
  return shownListing;
}

// Whether the listing shown is parsed to its end.
function listingParsed() { return !(shownListing instanceof StagedListing); }

// `lastEntries`: the whole listing as an array of entries, in display order, for code outside
// the page (tests, benches). A large listing makes its objects anew for each read.
Object.defineProperty(window, "lastEntries", {
  get: function () {
    const list = wholeListing();
    return Array.isArray(list) ? list : list.all();
  },
  set: function (list) { shownListing = list; },
});

function entryCount() {
  return Array.isArray(shownListing) ? shownListing.length : shownListing.count;
}

// The first `max` entries of a listing that is not the one shown (another pane's).
function heldEntries(listing, max) {
  if (!listing) return [];
  const n = Math.min(max, Array.isArray(listing) ? listing.length : listing.count);
  const out = [];
  for (let i = 0; i < n; i++) out.push(Array.isArray(listing) ? listing[i] : listing.at(i));
  return out;
}

function entryAtIndex(i) {
  return Array.isArray(shownListing) ? shownListing[i] : shownListing.at(i);
}

function pathAtIndex(i) {
  if (!Array.isArray(shownListing)) return shownListing instanceof EntryStore ? shownListing.pathAt(i) : (shownListing.at(i) || {}).path;
  return shownListing[i] ? shownListing[i].path : undefined;
}

// Entry i's name, for going through every entry by name (typing the start of one).
function nameAtIndex(i) {
  const list = wholeListing();
  return Array.isArray(list) ? (list[i] ? list[i].name : undefined) : list.nameAt(i);
}

// The bytes entry i holds: its size, none for a folder.
function fileBytesAtIndex(i) {
  if (shownListing instanceof EntryStore) return shownListing.fileBytesAt(i);
  const e = entryAtIndex(i);
  return e && !e.is_dir ? Number(e.size) || 0 : 0;
}

// The bytes the files at `path` hold (one entry, but a listing may name a path twice).
function bytesAtPath(path) {
  let bytes = 0;
  if (path !== null && path !== undefined) findShownPaths([path], function (i) { bytes += fileBytesAtIndex(i); });
  return bytes;
}

// Calls fn(i, path) for every entry whose path is among `paths`, in display order, until fn
// returns true.
function findShownPaths(paths, fn) {
  const wanted = paths instanceof Set ? paths : new Set(paths);
  if (wanted.size === 0) return;
  const list = wholeListing();
  if (!Array.isArray(list)) { list.findPaths(wanted, fn); return; }
  for (let i = 0; i < list.length; i++) if (wanted.has(list[i].path) && fn(i, list[i].path) === true) return;
}

function indexOfPath(path) {
  let at = -1;
  if (path !== null && path !== undefined) findShownPaths([path], function (i) { at = i; return true; });
  return at;
}

// The entry shown at `path`, or null.
function shownEntry(path) {
  const i = indexOfPath(path);
  return i >= 0 ? entryAtIndex(i) : null;
}

// The paths of the entries from index `from` to `to` (not included).
function shownPaths(from, to) {
  const list = wholeListing();
  const end = Math.min(to, entryCount()), paths = [];
  for (let i = Math.max(0, from); i < end; i++) paths.push(Array.isArray(list) ? list[i].path : list.pathAt(i));
  return paths;
}

let viewMode = "icons";
let hideExtensions = false;
let limitName = false;
let showHidden = false;
let sortField = "date";
let sortDirection = "desc";
let selectedSortField = "date";
let selectedSortDirection = "desc";

// The sort dialog's choice: a field chosen again turns its direction round.
function chooseSortField(field) {
  if (field === selectedSortField) selectedSortDirection = selectedSortDirection === "desc" ? "asc" : "desc";
  else { selectedSortField = field; selectedSortDirection = "desc"; }
}
function applyChosenSort() { sortField = selectedSortField; sortDirection = selectedSortDirection; }

const EXT_NAMES = {};
[
  ["Text Document", "txt"], ["Markdown Document", "md"], ["Log File", "log"], ["PDF Document", "pdf"],
  ["Word Document", "doc docx"], ["Excel Worksheet", "xls xlsx"], ["PowerPoint Presentation", "ppt pptx"],
  ["Application", "exe"], ["Installer", "msi"], ["System File", "dll"], ["Batch File", "bat"],
  ["PowerShell Script", "ps1"], ["Compressed (zipped) Folder", "zip"], ["WinRAR Archive", "rar"],
  ["7-Zip Archive", "7z"], ["Archive", "gz tar"], ["JPG Image", "jpg jpeg"], ["PNG Image", "png"],
  ["GIF Image", "gif"], ["Bitmap Image", "bmp"], ["WebP Image", "webp"], ["SVG Image", "svg"], ["Icon", "ico"],
  ["MP4 Video", "mp4"], ["Matroska Video", "mkv"], ["AVI Video", "avi"], ["QuickTime Movie", "mov"],
  ["WMV Video", "wmv"], ["WebM Video", "webm"], ["MP3 Audio", "mp3"], ["WAV Audio", "wav"],
  ["FLAC Audio", "flac"], ["Ogg Audio", "ogg"], ["Audio File", "m4a aac"], ["WMA Audio", "wma"],
  ["Opus Audio", "opus"], ["HTML Document", "html htm"], ["Style Sheet", "css"], ["JavaScript File", "js"],
  ["JSON File", "json"], ["XML File", "xml"], ["Python Script", "py"], ["Java Source", "java"],
  ["C++ Source", "cpp"], ["C Source", "c"], ["C# Source", "cs"], ["Go Source", "go"],
  ["Configuration File", "ini cfg"], ["Disc Image", "iso"], ["Shortcut", "lnk"],
].forEach(function (row) { row[1].split(" ").forEach(function (ext) { EXT_NAMES[ext] = row[0]; }); });

function typeName(entry) {
  if (entry.is_dir) return "Folder";
  const name = String(entry.name || "");
  const dot = name.lastIndexOf(".");
  if (dot <= 0) return "File";
  const ext = name.slice(dot + 1).toLowerCase();
  return Object.prototype.hasOwnProperty.call(EXT_NAMES, ext) ? EXT_NAMES[ext] : ext.toUpperCase() + " File";
}

function pad2(n) { return n < 10 ? "0" + n : String(n); }

function fmtDate(seconds) {
  if (!seconds) return "";
  const d = new Date(Number(seconds) * 1000);
  if (isNaN(d.getTime())) return "";
  return d.getFullYear() + "/" + pad2(d.getMonth() + 1) + "/" + pad2(d.getDate()) + " " +
    pad2(d.getHours()) + ":" + pad2(d.getMinutes());
}

function fileEmoji(name) {
  if (isImage(name)) return "🖼️";
  if (isVideo(name)) return "🎬";
  if (isAudio(name)) return "💿";
  return "📄";
}

// A name cut to its first 14 characters followed by "..", as the "Limit name" option shows it.
function shortenName(name) {
  const chars = Array.from(name);
  return chars.length > 14 ? chars.slice(0, 14).join("") + ".." : name;
}

function getDisplayName(entry) {
  let name = String(entry.name || "");
  if (hideExtensions && !entry.is_dir) name = name.replace(/\.[^./]+$/, "");
  return limitName ? shortenName(name) : name;
}

// ---- drawing ----

function setTileSize(size) { tileSize = size; }
let tileSize = 112;           // the tile (100 px at the medium icon size) plus a 6 px margin on each side; iconsizes.js sets it
const ROW_HEIGHT = 36;        // details row: 22 px content, 5 px padding and 2 px border on each side
const DRAW_ALL_UP_TO = 400;   // folders up to this size are drawn whole
const DRAW_MARGIN = 800;      // pixels drawn above and below the visible part

const fv = {
  space: null,          // the element whose height is that of the whole list
  drawn: new Map(),     // index -> element currently in the document
  columns: 1,
  failedThumbs: new Set(),
  keepScroll: false,    // the next listing keeps the scroll position (a live re-list)
  firstPartShown: false, // the entries shown are those of the first part of the listing to come
};

function attr(text) { return escapeHtml(text).replace(/"/g, "&quot;"); }

function entryPicture(entry, details) {
  const kind = fileKind(entry), kindClass = kind ? " kind-" + kind : "";
  if (entry.is_dir) return details ? '<span class="details-icon' + kindClass + '" aria-hidden="true">📁</span>' : '<span class="file-icon' + kindClass + '" aria-hidden="true">📁</span>';
  if (isImage(entry.name)) {
    // The host's small picture when it makes them (the icon until it comes), else the file itself.
    const made = hostThumbnail(entry);
    if (made) return '<img class="' + (details ? "details-thumb" : "file-thumb") + '" decoding="async" draggable="false" alt="" src="' + attr(made) + '">';
    if (made === null) {
      if (fv.failedThumbs.has(entry.path)) return "";
      return '<img class="' + (details ? "details-thumb" : "file-thumb") + '" loading="lazy" decoding="async" draggable="false" alt="" src="' +
        attr(localFileUrl(entry.path)) + '">';
    }
  }
  // A video shows a frame the host made, else its icon.
  const frame = isVideo(entry.name) ? hostThumbnail(entry) : null;
  if (frame) return '<img class="' + (details ? "details-thumb" : "file-thumb") + '" decoding="async" draggable="false" alt="" src="' + attr(frame) + '">';
  const icon = fileEmoji(entry.name);
  return details ? '<span class="details-icon' + kindClass + '" aria-hidden="true">' + icon + "</span>" : '<span class="file-icon' + kindClass + '" aria-hidden="true">' + icon + "</span>";
}

// The folder that holds a search hit: its full path, and a short form relative to the searched
// folder (the searched folder itself is named by its last segment).
function hitLocation(path) {
  const parent = parentPath(path) || "";
  const root = String(currentPath).replace(/\\+$/, "");
  const bare = parent.replace(/\\+$/, "");
  let short = bare;
  if (bare.toLowerCase() === root.toLowerCase()) short = pinLabel(parent);
  else if (bare.toLowerCase().startsWith(root.toLowerCase() + "\\")) short = pinLabel(root) + bare.slice(root.length);
  return { full: parent, short: short };
}

function entryHtml(entry, index) {
  // An unfinished download has its final name and full length: it is shown as what it is.
  const partial = entry.partial === true && !entry.is_dir;
  const marks = entryMarks(entry.path) + (partial ? " partial" : "") + (entry.hidden === true ? " hidden-item" : "") +
    (entry.link === true ? " link-item" : "");
  const chosen = ' role="option" aria-selected="' + isMarked(entry.path) + '"';
  const loc = viewIs("search") ? hitLocation(entry.path) : null;
  if (viewMode === "details") {
    return '<div class="details-row' + marks + '"' + chosen + ' draggable="true" data-index="' + index + '" data-path="' + attr(entry.path) + '">' +
      '<div class="dc-name">' + entryPicture(entry, true) + '<span class="dn">' + escapeHtml(getDisplayName(entry)) + "</span>" +
      hitLineHtml(entry.path) + "</div>" +
      (loc ? '<div class="dc-loc" title="' + attr(loc.full) + '">' + escapeHtml(loc.full) + "</div>" : "") +
      '<div class="dc-date">' + fmtDate(entry.mtime) + "</div>" +
      '<div class="dc-type">' + escapeHtml(partial ? t("partialDownload") : typeName(entry)) + "</div>" +
      '<div class="dc-size">' + (entry.is_dir ? "" : partial ? escapeHtml(t("partialSize")) : fmtBytes(entry.size)) +
      "</div></div>";
  }
  return '<div class="file-item' + marks + (loc || partial ? " with-loc" : "") + '"' + chosen + ' draggable="true" data-index="' + index + '" data-path="' + attr(entry.path) + '">' +
    entryPicture(entry, false) + '<div class="file-name">' + escapeHtml(getDisplayName(entry)) + "</div>" +
    (loc ? '<div class="file-loc" title="' + attr(loc.full) + '">' + escapeHtml(loc.short) + "</div>" :
      partial ? '<div class="file-loc">' + escapeHtml(t("partialDownload")) + "</div>" : "") + hitLineHtml(entry.path) + "</div>";
}

// Whether an entry counts as selected for assistive technology: the single selection, or a
// member of the select-mode set.
function isMarked(path) {
  return path === selectedFilePath || (selectMode && inSelectSet(path));
}

function entryMarks(path) {
  let s = "";
  if (path === selectedFilePath) s += " selected";
  if (selectMode && inSelectSet(path)) s += " select-mode-selected";
  return s;
}

// Re-applies the selection classes to the drawn entries after the selection changed.
// A new listing may prune the selection before its entries are drawn: tiles of the old one that
// it has no entry for are left as they are until the drawing replaces them.
function refreshEntryMarks() {
  fv.drawn.forEach(function (el, i) {
    const entry = entryAtIndex(i);
    if (!entry) return;
    const path = entry.path;
    el.classList.toggle("selected", path === selectedFilePath);
    el.classList.toggle("select-mode-selected", selectMode && inSelectSet(path));
    el.setAttribute("aria-selected", String(isMarked(path)));
  });
}

function placeEntry(el, index) {
  if (viewMode === "details") {
    el.style.top = index * ROW_HEIGHT + "px";
  } else {
    el.style.top = Math.floor(index / fv.columns) * tileSize + "px";
    el.style.insetInlineStart = (index % fv.columns) * tileSize + "px";
  }
}

function makeEntries(from, to) {
  const holder = document.createElement("div");
  let html = "";
  for (let i = from; i < to; i++) html += entryHtml(entryAtIndex(i), i);
  holder.innerHTML = html;
  const frag = document.createDocumentFragment();
  let i = from;
  while (holder.firstChild) {
    const el = holder.firstChild;
    placeEntry(el, i);
    fv.drawn.set(i, el);
    frag.appendChild(el);
    i++;
  }
  return frag;
}

function layoutSpace() {
  const list = $("file-list");
  const n = entryCount();
  if (viewMode === "details") {
    fv.space.style.height = n * ROW_HEIGHT + "px";
  } else {
    const width = list.clientWidth - 16;
    fv.columns = Math.max(1, Math.floor(width / tileSize));
    fv.space.style.height = Math.ceil(n / fv.columns) * tileSize + "px";
  }
}

function visibleRange() {
  const n = entryCount();
  if (n <= DRAW_ALL_UP_TO) return [0, n];
  const list = $("file-list");
  const top = list.scrollTop - fv.space.offsetTop - DRAW_MARGIN;
  const bottom = list.scrollTop + list.clientHeight - fv.space.offsetTop + DRAW_MARGIN;
  if (viewMode === "details") {
    return [Math.max(0, Math.floor(top / ROW_HEIGHT)), Math.min(n, Math.ceil(bottom / ROW_HEIGHT))];
  }
  const c = fv.columns;
  return [Math.max(0, Math.floor(top / tileSize) * c), Math.min(n, Math.ceil(bottom / tileSize) * c)];
}

// Brings the drawn entries to the visible range, keeping them in list order in the document.
function drawVisible() {
  if (!fv.space) return;
  wantThumbnails();
  const range = visibleRange(), first = range[0], end = range[1];
  let keepFirst = Infinity, keepEnd = -Infinity;
  fv.drawn.forEach(function (el, i) {
    if (i < first || i >= end) { el.remove(); fv.drawn.delete(i); return; }
    if (i < keepFirst) keepFirst = i;
    if (i + 1 > keepEnd) keepEnd = i + 1;
  });
  if (fv.drawn.size === 0) {
    if (end > first) fv.space.appendChild(makeEntries(first, end));
    return;
  }
  if (first < keepFirst) fv.space.insertBefore(makeEntries(first, keepFirst), fv.drawn.get(keepFirst));
  if (keepEnd < end) fv.space.appendChild(makeEntries(keepEnd, end));
}

function redrawAll() {
  fv.drawn.forEach(function (el) { el.remove(); });
  fv.drawn.clear();
  layoutSpace();
  drawVisible();
}

function detailsHeaderHtml() {
  const cols = [["name", "Name"], ["date", "Date modified"], ["type", "Type"], ["size", "Size"]];
  if (viewIs("search")) cols.splice(1, 0, ["loc", "Folder"]);
  return '<div class="details-header">' + cols.map(function (c) {
    const mark = sortField === c[0] ? (sortDirection === "asc" ? " ▲" : " ▼") : "";
    // The folder column of search results is not a sort field.
    if (c[0] === "loc") return '<div class="dcol-loc">' + c[1] + "</div>";
    return '<div class="dcol dcol-' + c[0] + '" data-field="' + c[0] + '">' + c[1] + mark + columnGripHtml(c[0]) + "</div>";
  }).join("") + "</div>";
}

// Draws a list of entries, or a staged listing (listingtext.js), which is then parsed to its end
// in slices after the frame that shows it.
function renderEntries(list) {
  if (viewIs("downloads")) return;
  const fl = $("file-list");
  const live = fv.keepScroll;
  // Only a live re-list looks back at the entries shown before: the Shift anchor's.
  const anchorPath = live && shiftAnchor !== null ? pathAtIndex(shiftAnchor) : undefined;
  shownListing = Array.isArray(list) || list instanceof StagedListing || list instanceof EntryStore ? list : [];
  const keepScroll = live ? fl.scrollTop : 0;
  fv.keepScroll = false;
  if (live) followShiftAnchor(anchorPath);
  pruneSelection();
  fl.textContent = "";
  fv.drawn.clear();
  fl.classList.toggle("details", viewMode === "details");
  if (viewMode === "details") fl.insertAdjacentHTML("beforeend", detailsHeaderHtml());
  fv.space = document.createElement("div");
  fv.space.className = "vl-space";
  fl.appendChild(fv.space);
  layoutSpace();
  fl.scrollTop = keepScroll;
  drawVisible();
  renderCrumbs();
  updateStatusBar();
  dropPreviewOfGoneEntry();
  revealPending(live);
  if (shownListing instanceof StagedListing) finishParsing(shownListing);
}

// What a tab keeps of the file view while another tab is shown: the entries and where it was scrolled.
// A staged listing is held once every entry of it is parsed (its store), even before the parse's
// last slice hands the store over; one still parsing is not held, and the tab lists again.
function folderViewState() {
  const staged = shownListing instanceof StagedListing;
  const listing = !staged ? shownListing : shownListing.done && !shownListing.failed ? shownListing.store : null;
  return { listing: listing, scrollTop: $("file-list").scrollTop };
}

// Draws entries a tab held, at the scroll position it had; a live re-list that follows keeps it
// (the caller says so through fv.keepScroll).
function showHeldListing(listing, scrollTop) {
  renderEntries(listing);
  $("file-list").scrollTop = scrollTop;
  drawVisible();
}

// A staged listing that turned out unreadable is drawn as an empty folder, unless another listing
// is shown by then.
function showUnreadableListing() {
  const emptied = shownListing;
  setTimeout(function () { if (shownListing === emptied) renderEntries(emptied); }, 0);
}

// Parses the rest of a staged listing in slices of a few milliseconds each, starting after the
// frame that shows its first screenful; a listing drawn meanwhile ends it.
const PARSE_SLICE_MS = 6;

function finishParsing(staged) {
  function step() {
    if (shownListing !== staged) return;
    if (!staged.parseSome(PARSE_SLICE_MS)) { setTimeout(step, 0); return; }
    shownListing = staged.failed ? [] : staged.store;
    if (staged.failed) renderEntries([]);
  }
  requestAnimationFrame(function () { setTimeout(step, 0); });
}

// The first part of a large listing arrives well before its last. A folder opened afresh (nothing
// selected, no live re-list, no preview's listing) shows the entries of that part at once; the
// whole listing then takes their place as a re-list does, keeping the scroll position and what
// was clicked meanwhile.
const FIRST_PART_ENTRIES = 2000;

function onDirectoryListingStart(part) {
  if (backend && typeof backend._previewCallback === "function") return;
  if (fv.keepScroll || viewIs("downloads") || selectMode || selectedFilePath !== null || renamedSelection !== null) return;
  const first = firstEntriesOf(part, FIRST_PART_ENTRIES);
  if (!first) return;
  renderEntries(first);
  fv.firstPartShown = true;
}

function onDirectoryListing(json) {
  if (backend && typeof backend._previewCallback === "function") {
    const receiver = backend._previewCallback;
    backend._previewCallback = null;
    receiver(json);
    return;
  }
  let list = stagedListing(json);
  if (!list) {
    try { list = JSON.parse(json); } catch (e) { list = []; }
  }
  if (fv.firstPartShown) fv.keepScroll = true;
  fv.firstPartShown = false;
  renderEntries(list);
  // An entry drawn from a text that is no JSON: the listing is drawn as an empty folder at once.
  if (list instanceof StagedListing && list.failed) renderEntries([]);
}

function entryAt(el) {
  const item = el.closest(".file-item, .details-row");
  if (!item) return null;
  const index = Number(item.getAttribute("data-index"));
  return { entry: entryAtIndex(index), index: index };
}

function openEntry(entry) {
  if (openFromArchive(entry)) return;
  if (entry.is_dir) navigateTo(entry.path);
  else if (backend) backend.open_file(entry.path);
}

function sortByColumn(field) {
  const direction = (field === sortField && sortDirection === "asc") ? "desc" : "asc";
  sortField = selectedSortField = field;
  sortDirection = selectedSortDirection = direction;
  if (!backend) return;
  backend.set_sort(field, direction);
  listCurrent(currentPath);
}

// ---- view mode and options ----

function setViewRadio(mode) {
  [["view-icons-opt", "icons"], ["view-details-opt", "details"]].forEach(function (p) {
    const on = mode === p[1];
    $(p[0]).style.borderColor = on ? "var(--success)" : "var(--border)";
    $(p[0]).classList.toggle("chosen", on);
    $(p[0]).setAttribute("aria-checked", String(on));
  });
}

function setViewMode(mode) {
  viewMode = mode;
  $("file-list").classList.toggle("details", mode === "details");
  setViewRadio(mode);
  if (backend) backend.set_view_mode(mode);
  renderEntries(shownListing);
}

function onViewModeChanged(mode) {
  viewMode = mode === "details" ? "details" : "icons";
  $("file-list").classList.toggle("details", viewMode === "details");
  setViewRadio(viewMode);
  if (entryCount()) renderEntries(shownListing);
}

function syncCheck(id, on) {
  $(id).checked = on;
  $(id + "-label").classList.toggle("checked", on);
  $(id + "-label").classList.toggle("unchecked", !on);
}

function applyShowHidden(flag) {
  showHidden = flag === true;
  syncCheck("show-hidden-check", showHidden);
}

function relistAfterOption() {
  if (!viewIs("downloads") && currentPath) listCurrent(currentPath);
}

function toggleHideExtensions() {
  hideExtensions = $("hide-ext-check").checked;
  syncCheck("hide-ext-check", hideExtensions);
  if (!backend) return;
  backend.set_hide_extensions(hideExtensions);
  relistAfterOption();
}

function toggleLimitName() {
  limitName = $("limit-name-check").checked;
  syncCheck("limit-name-check", limitName);
  if (!backend) return;
  backend.set_limit_name(limitName);
  relistAfterOption();
}

function toggleShowHidden() {
  showHidden = $("show-hidden-check").checked;
  syncCheck("show-hidden-check", showHidden);
  if (!backend) return;
  backend.set_show_hidden(showHidden);
  // The host reads the setting when it searches: results on screen are searched for again.
  if (viewIs("search")) repeatSearch();
  else relistAfterOption();
}

// The saved settings at start-up, shown without calling the host back.
function applyViewSettings(cfg) {
  sortField = selectedSortField = cfg.sort_field || "date";
  sortDirection = selectedSortDirection = cfg.sort_direction || "desc";
  hideExtensions = cfg.hide_extensions === true;
  limitName = cfg.limit_name === true;
  syncCheck("hide-ext-check", hideExtensions);
  syncCheck("limit-name-check", limitName);
  applyShowHidden(cfg.show_hidden);
  viewMode = cfg.view_mode === "details" ? "details" : "icons";
  $("file-list").classList.toggle("details", viewMode === "details");
  setViewRadio(viewMode);
}

function closeMoreMenu() { closeMenu($("more-menu")); }

function toggleMoreMenu() {
  if (viewIs("downloads") || selectMode) return;
  const menu = $("more-menu");
  if (isMenuOpen(menu)) closeMenu(menu);
  else openMenuAt($("more-btn"), menu, false);
}

function wireFolderView() {
  const fl = $("file-list");
  fl.addEventListener("scroll", drawVisible, { passive: true });
  fl.addEventListener("click", function (e) {
    const col = e.target.closest(".dcol");
    if (col) { sortByColumn(col.getAttribute("data-field")); return; }
    const hit = entryAt(e.target);
    if (hit) itemClick(e, hit.entry, hit.index);
  });
  fl.addEventListener("dblclick", function (e) {
    const hit = entryAt(e.target);
    if (hit) openEntry(hit.entry);
  });
  // A picture that cannot be loaded is dropped, and not asked for again when redrawn.
  fl.addEventListener("error", function (e) {
    const img = e.target;
    if (!(img instanceof HTMLImageElement)) return;
    const item = img.closest("[data-path]");
    if (item) fv.failedThumbs.add(item.getAttribute("data-path"));
    img.remove();
  }, true);
  let lastWidth = 0;
  new ResizeObserver(function () {
    if (!fv.space) return;
    const w = fl.clientWidth;
    if (viewMode === "icons" && w !== lastWidth && entryCount()) redrawAll();
    else drawVisible();
    lastWidth = w;
  }).observe(fl);

  $("more-btn").addEventListener("click", toggleMoreMenu);
  document.addEventListener("click", function (e) {
    if (!isMenuOpen($("more-menu"))) return;
    if (e.target.closest("#more-menu, #more-btn")) return;
    closeMoreMenu();
  });
  $("preview-check").addEventListener("change", function () {
    syncCheck("preview-check", $("preview-check").checked);
    togglePreview();
  });
  $("rename-ext-check").addEventListener("change", function () {
    syncCheck("rename-ext-check", $("rename-ext-check").checked);
  });
  $("hide-ext-check").addEventListener("change", toggleHideExtensions);
  $("limit-name-check").addEventListener("change", toggleLimitName);
  $("show-hidden-check").addEventListener("change", toggleShowHidden);
  $("view-icons-opt").addEventListener("click", function () { setViewMode("icons"); });
  $("view-details-opt").addEventListener("click", function () { setViewMode("details"); });
  $("more-newfolder-opt").addEventListener("click", openNewFolderModal);
  $("more-newfile-opt").addEventListener("click", openNewFileModal);
  $("more-sort-opt").addEventListener("click", openSortModal);
  setViewRadio(viewMode);
}
