// Where the search box looks: "This folder" (the walk below the current folder, search.js),
// "Everywhere" (the host's name index, answered at once as the user types) and the "Contents"
// toggle (text inside the files below the current folder, streamed in as it is found).
// State: searchScope, searchInFiles, the hits of the contents search shown and their lines.
// search.js asks scopedSearch() before it walks; browsing.js names the place with searchPlace().
"use strict";

let searchScope = "folder";  // "folder" or "everywhere"
let searchInFiles = false;   // the "Contents" toggle
let indexAsk = 0;            // the newest question to the index; older answers are dropped
let indexRetry = null;       // asks again while the index is still being built
let contentHits = [];        // the contents search's hits shown, in arrival order
const contentLines = new Map();  // path -> { line, no } of a contents hit

// The choices' labels in both languages, applied with the page's others.
Object.assign(UI.en, { scopeFolder: "This folder", scopeEverywhere: "Everywhere", searchContents: "Contents" });
Object.assign(UI.fa, { scopeFolder: "این پوشه", scopeEverywhere: "همه‌جا", searchContents: "محتوا" });
LANG_TEXTS.push(["search-scope-folder", "scopeFolder"], ["search-scope-everywhere", "scopeEverywhere"],
  ["search-contents", "searchContents"]);

// The walk of "This folder" shows its results only while it is the search chosen.
function walkSearchShown() { return searchScope === "folder" && !searchInFiles; }

// What the breadcrumb and the status bar name as the place searched.
function searchPlace() { return searchScope === "everywhere" && !searchInFiles ? t("scopeEverywhere") : currentPath; }

function clearIndexRetry() {
  if (indexRetry !== null) { clearTimeout(indexRetry); indexRetry = null; }
}

// Ends a contents search still running and forgets its hits.
function stopContentsSearch() {
  contentHits = [];
  contentLines.clear();
  if (backend && backend.search_contents) backend.search_contents("", "");
}

// Leaving search mode: late answers of the index are dropped, a contents search ends.
function endScopedSearch() {
  ++indexAsk;
  clearIndexRetry();
  if (searchInFiles || contentHits.length) stopContentsSearch();
}

function askIndex(query) {
  const ask = ++indexAsk;
  clearIndexRetry();
  backend.search_index(query, JSON.stringify({ limit: 3000 }), function (text) {
    if (ask !== indexAsk || !viewIs("search") || searchScope !== "everywhere" || searchInFiles) return;
    let answer;
    try { answer = typeof text === "string" ? JSON.parse(text) : text; } catch (e) { answer = null; }
    if (!answer || !Array.isArray(answer.hits)) answer = { hits: [], total: 0, ready: true };
    setSearchCut(answer.total > answer.hits.length ? "limit" : answer.ready ? "" : "building");
    renderEntries(answer.hits);
    // Until the first index is built the answer is empty: ask again shortly.
    if (!answer.ready) indexRetry = setTimeout(function () { indexRetry = null; if (ask === indexAsk) askIndex(query); }, 500);
  });
}

// Runs the search chosen for `query` unless it is the walk of "This folder" (then false).
function scopedSearch(query) {
  if (walkSearchShown()) return false;
  setViewKind("search");
  if (!backend) return true;
  if (searchInFiles) {
    contentHits = [];
    contentLines.clear();
    setSearchCut("running");
    renderEntries(contentHits);
    backend.search_contents(currentPath, query);
  } else {
    askIndex(query);
  }
  return true;
}

function onContentsResults(json, root, text, done) {
  if (!viewIs("search") || !searchInFiles || root !== currentPath || text !== $("search-box").value.trim()) return;
  let list;
  try { list = JSON.parse(json); } catch (e) { list = []; }
  if (!Array.isArray(list)) list = [];
  for (const hit of list) {
    contentLines.set(hit.path, { line: String(hit.line || ""), no: hit.line_no });
    contentHits.push(hit);
  }
  setSearchCut(done ? "" : "running");
  fv.keepScroll = true;
  renderEntries(contentHits.slice());
}

// The line a contents hit was found in, for the entry's markup ("" for any other entry).
function hitLineHtml(path) {
  if (!viewIs("search") || !searchInFiles) return "";
  const hit = contentLines.get(path);
  if (!hit) return "";
  return '<div class="hit-line" title="' + attr(hit.line) + '"><span class="hit-line-no">' + escapeHtml(String(hit.no)) +
    "</span> " + escapeHtml(hit.line) + "</div>";
}

// The scope and the toggle take room in the toolbar only while the search is in use: the box
// focused or holding text, one of them focused, or a choice other than the walk made.
function showSearchChoices(focusGoesTo) {
  const box = $("search-box");
  const ids = ["search-box", "search-scope", "search-contents"];
  const focused = ids.includes((focusGoesTo || document.activeElement || {}).id);
  const open = focused || box.value !== "" || searchScope !== "folder" || searchInFiles;
  for (const id of ["search-scope", "search-contents"]) $(id).classList.toggle("open", open);
}

function wireSearchScope() {
  const scope = $("search-scope");
  const contents = $("search-contents");
  for (const id of ["search-box", "search-scope", "search-contents"]) {
    $(id).addEventListener("focusin", function () { showSearchChoices(); });
    $(id).addEventListener("focusout", function (e) { showSearchChoices(e.relatedTarget || document.body); });
  }
  const folderTitle = $("search-box").title;
  scope.addEventListener("change", function () {
    searchScope = scope.value === "everywhere" ? "everywhere" : "folder";
    // What the index understands, where a user looks for it.
    $("search-box").title = searchScope === "everywhere" ?
      'Words, "a phrase", *.pdf, ext:pdf, size:>100MB, modified:today|week|2026, folder:, file:' : folderTitle;
    if (searchInFiles && searchScope === "everywhere") setContents(false);
    repeatSearch();
  });
  function setContents(on) {
    searchInFiles = on;
    contents.setAttribute("aria-pressed", on ? "true" : "false");
    contents.classList.toggle("active", on);
    if (!on) stopContentsSearch();
  }
  contents.addEventListener("click", function () {
    setContents(!searchInFiles);
    // Contents are searched below the folder shown.
    if (searchInFiles && searchScope === "everywhere") { searchScope = "folder"; scope.value = "folder"; }
    repeatSearch();
  });
  // The index answers within a frame: no pause in typing is waited for.
  $("search-box").addEventListener("input", function () {
    showSearchChoices();
    const query = $("search-box").value.trim();
    if (query === "" || searchScope !== "everywhere" || searchInFiles) return;
    cancelDelayedSearch();
    searchNow(query);
  });
}

// The index's settings in the Settings dialog: other drives on or off, the folders left out.
Object.assign(UI.en, { indexTitle: "Search everywhere", indexDrives: "Index other drives" });
Object.assign(UI.fa, { indexTitle: "جست‌وجو در همه‌جا", indexDrives: "فهرست کردن درایوهای دیگر" });
LANG_TEXTS.push(["set-index-title", "indexTitle"], ["set-index-drives-text", "indexDrives"]);

function showIndexSettings() {
  backend.get_config(function (text) {
    const cfg = parseObject(text);
    syncCheck("set-index-drives", cfg.index_other_drives !== false);
    const list = Array.isArray(cfg.index_excluded) ? cfg.index_excluded.filter((x) => typeof x === "string") : [];
    $("set-index-excluded").value = list.join("\n");
  });
}

function saveIndexSettings() {
  const list = $("set-index-excluded").value.split("\n").map((x) => x.trim()).filter((x) => x !== "");
  syncCheck("set-index-drives", $("set-index-drives").checked);
  backend.set_index_options(list, $("set-index-drives").checked);
}

function wireIndexSettings() {
  $("settings-btn").addEventListener("click", function () { if (backend) showIndexSettings(); });
  $("set-index-drives").addEventListener("change", saveIndexSettings);
  $("set-index-excluded").addEventListener("change", saveIndexSettings);
}
