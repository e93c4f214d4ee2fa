// Search in the current folder tree, and the start-up arguments.
// State: searchTimer, searchCut (why the host stopped the shown search early).
// Others call exitSearch, searchCutText, searchViewState and showHeldSearch; startup.js connects search_results here and hands
// each start-up argument to handleArg.
"use strict";

let searchTimer = null;
// Why the host stopped the shown search early: "limit" (the hit limit), "time" (its time
// budget), or "" when the results are complete.
let searchCut = "";

function cancelDelayedSearch() {
  if (searchTimer !== null) { clearTimeout(searchTimer); searchTimer = null; }
}

function exitSearch() {
  if (viewIs("search")) setViewKind("folder");
  searchCut = "";
  cancelDelayedSearch();
  endScopedSearch();
  if ($("search-box").value !== "") $("search-box").value = "";
  $("sb-search").textContent = "";
  $("sb-cut").textContent = "";
}

function countText(n) { return Number(n).toLocaleString("en-US"); }

// The status bar's note on a search cut short, telling that more may exist.
function searchCutText(cut, n) {
  if (cut === "limit") return "Showing the first " + countText(n) + " results";
  if (cut === "building") return "Indexing\u2026 results follow when the index is ready";
  if (cut === "running") return "Searching inside files\u2026";
  if (cut === "time") {
    return n > 0 ? "The search took too long \u2014 showing the first " + countText(n) + " results" : "The search took too long";
  }
  return "";
}

// Why the search shown stopped early, or what it is doing ("limit", "time", "running", "building"; "" for none).
function setSearchCut(cut) { searchCut = cut; }

function onSearchResults(json, root, cut) {
  if (!viewIs("search") || root !== currentPath || !walkSearchShown()) return;
  searchCut = cut === "limit" || cut === "time" ? cut : "";
  let list;
  try { list = JSON.parse(json); } catch (e) { list = []; }
  renderEntries(list);
}

// What a search tab keeps while another tab is shown: its query and why its search stopped early
// (its results are the entries the tab holds).
// A query still being typed has no results yet: the tab shows its folder again.
function searchViewState() { return { query: searchTimer === null ? $("search-box").value.trim() : "", cut: searchCut }; }

// A search tab shown again: its results as they were, without searching again.
function showHeldSearch(view, listing, scrollTop) {
  setViewKind("search");
  $("search-box").value = view.query;
  searchCut = view.cut === "limit" || view.cut === "time" ? view.cut : "";
  showHeldListing(listing, scrollTop);
}

function percentDecode(text) {
  try { return decodeURIComponent(text); } catch (e) { return text; }
}

function linkValue(text, key) {
  const at = text.indexOf(key);
  if (at < 0) return "";
  const rest = text.slice(at + key.length);
  const amp = rest.indexOf("&");
  return percentDecode(amp < 0 ? rest : rest.slice(0, amp));
}

// A link's "sha256=" value travels to the host in the URL's fragment, which is never sent to the
// server; the host checks the finished file against it.
function withLinkDigest(url, sha256) {
  if (!url || !/^[0-9a-fA-F]{64}$/.test(sha256)) return url;
  return url + (url.indexOf("#") < 0 ? "#" : "&") + "sha256=" + sha256.toLowerCase();
}

function handleArg(text) {
  if (text.startsWith("oskeli://")) {
    autoDownload(withLinkDigest(linkValue(text, "url="), linkValue(text, "sha256=")), linkValue(text, "name="));
  } else if (text.length > 2) {
    navigateTo(text);
  }
}

function searchNow(query) {
  if (scopedSearch(query)) return;
  setViewKind("search");
  if (backend) backend.search_directory(currentPath, query);
}

// Searches again for what the search box holds (a setting the host searches by changed).
function repeatSearch() {
  const query = $("search-box").value.trim();
  if (viewIs("search") && query !== "") { cancelDelayedSearch(); searchNow(query); }
}

function wireSearch() {
  const box = $("search-box");
  box.addEventListener("input", function () {
    cancelDelayedSearch();
    const query = box.value.trim();
    if (query === "") {
      if (viewIs("search")) { setViewKind("folder"); refresh(); }
      return;
    }
    searchTimer = setTimeout(function () {
      searchTimer = null;
      searchNow(query);
    }, 350);
  });
  box.addEventListener("keydown", function (e) {
    if (e.key !== "Escape") return;
    cancelDelayedSearch();
    box.value = "";
    if (viewIs("search")) { setViewKind("folder"); refresh(); }
    box.blur();
  });
}
