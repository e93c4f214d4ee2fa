// Search in the current folder tree, and the start-up arguments.
"use strict";

let searchMode = false;
let searchTimer = null;

function cancelDelayedSearch() {
  if (searchTimer !== null) { clearTimeout(searchTimer); searchTimer = null; }
}

function exitSearch() {
  searchMode = false;
  cancelDelayedSearch();
  if ($("search-box").value !== "") $("search-box").value = "";
  $("sb-search").textContent = "";
}

function onSearchResults(json, root) {
  if (!searchMode || root !== currentPath) return;
  let list;
  try { list = JSON.parse(json); } catch (e) { list = []; }
  renderEntries(list);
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

function handleArg(text) {
  if (text.startsWith("oskeli://")) {
    autoDownload(linkValue(text, "url="), linkValue(text, "name="));
  } else if (text.length > 2) {
    navigateTo(text);
  }
}

function wireSearch() {
  const box = $("search-box");
  box.addEventListener("input", function () {
    cancelDelayedSearch();
    const query = box.value.trim();
    if (query === "") {
      if (searchMode) { searchMode = false; refresh(); }
      return;
    }
    searchTimer = setTimeout(function () {
      searchTimer = null;
      searchMode = true;
      if (backend) backend.search_directory(currentPath, query);
    }, 350);
  });
  box.addEventListener("keydown", function (e) {
    if (e.key !== "Escape") return;
    cancelDelayedSearch();
    box.value = "";
    const was = searchMode;
    searchMode = false;
    if (was) refresh();
    box.blur();
  });
}
