// The breadcrumb's drop-downs and the address box's completion. The › between two segments lists
// the first one's sub-folders (the menu keys move, type-to-find, Enter opens); typing in the
// address box offers the sub-folders of the folder typed so far that begin with the rest
// (arrows move, Tab completes, Enter opens, Escape closes the list).
// State: addrSuggest (the folder listed for the address box and what it holds).
// browsing.js draws the › with crumbDropHtml; startup.js calls wireCrumbMenus.
"use strict";

const addrSuggest = { folder: null, names: [], shown: [], at: -1, seq: 0 };

function crumbDropHtml(target) {
  // Inside an archive the › is a plain separator: its folders are listed by the archive's view.
  if (String(target).indexOf("|") >= 0) return '<span class="crumb-sep">›</span>';
  return '<span class="crumb-sep" role="button" aria-haspopup="menu" title="' + attr(target) +
    '" data-target="' + attr(target) + '">›</span>';
}

function withSlash(folder) { return /[\\/]$/.test(folder) ? folder : folder + "\\"; }

// The sub-folders of `folder` as { name, path }, in name order; [] when it cannot be listed.
function subfoldersOf(folder) {
  if (!backend || typeof backend.list_subfolders !== "function") return Promise.resolve([]);
  return Promise.resolve(backend.list_subfolders(folder)).then(function (list) {
    if (typeof list === "string") { try { list = JSON.parse(list); } catch (err) { list = []; } }
    if (!Array.isArray(list)) return [];
    return list.filter(function (e) { return e && typeof e.name === "string" && typeof e.path === "string"; })
      .map(function (e) { return { name: e.name, path: e.path }; })
      .sort(function (a, b) { return a.name.localeCompare(b.name, undefined, { numeric: true, sensitivity: "base" }); });
  }, function () { return []; });
}

function openCrumbMenu(sep) {
  const folder = sep.getAttribute("data-target");
  subfoldersOf(folder).then(function (folders) {
    const entries = folders.length === 0 ? [{ label: t("noSubfolders"), action: function () {}, disabled: true }]
      : folders.map(function (f) { return { label: f.name, action: function () { navigateTo(f.path); } }; });
    const menu = $("context-menu");
    fillMenu(menu, entries);
    const r = sep.getBoundingClientRect();
    const rtl = document.documentElement.getAttribute("dir") === "rtl";
    showMenuAt(menu, rtl ? r.right : r.left, r.bottom + 4);
    focusMenuItem(menu, 0);
  });
}

// ---- completion in the address box ----

function addrList() { return $("addr-suggest"); }

function hideAddrSuggest() {
  addrSuggest.shown = [];
  addrSuggest.at = -1;
  addrList().hidden = true;
}

function drawAddrSuggest() {
  const list = addrList();
  list.textContent = "";
  addrSuggest.shown.forEach(function (f, i) {
    const row = document.createElement("div");
    row.className = "addr-opt" + (i === addrSuggest.at ? " keyed" : "");
    row.setAttribute("role", "option");
    row.setAttribute("aria-selected", String(i === addrSuggest.at));
    row.setAttribute("data-index", String(i));
    row.textContent = f.name;
    list.appendChild(row);
  });
  list.hidden = addrSuggest.shown.length === 0;
  const keyed = list.children[addrSuggest.at];
  if (keyed) keyed.scrollIntoView({ block: "nearest" });
}

// The folder part of the typed text (up to its last separator) and the start of a name after it.
function splitTyped(text) {
  const cut = Math.max(text.lastIndexOf("\\"), text.lastIndexOf("/"));
  return cut < 0 ? null : { folder: text.slice(0, cut + 1), start: text.slice(cut + 1) };
}

function refreshAddrSuggest() {
  const input = $("addr-input");
  const typed = splitTyped(input.value.replace(/^"/, ""));
  if (!typed || input.value === currentPath) { hideAddrSuggest(); return; }
  const show = function () {
    const start = typed.start.toLocaleLowerCase();
    addrSuggest.shown = addrSuggest.names.filter(function (f) { return f.name.toLocaleLowerCase().startsWith(start); })
      .filter(function (f) { return f.name.length > typed.start.length || typed.start === ""; }).slice(0, 50);
    addrSuggest.at = -1;
    drawAddrSuggest();
  };
  if (addrSuggest.folder === typed.folder) { show(); return; }
  const seq = ++addrSuggest.seq;
  subfoldersOf(typed.folder).then(function (folders) {
    if (seq !== addrSuggest.seq) return;   // typed on since
    addrSuggest.folder = typed.folder;
    addrSuggest.names = folders;
    show();
  });
}

function acceptAddrSuggest(i) {
  const input = $("addr-input");
  const typed = splitTyped(input.value.replace(/^"/, ""));
  const f = addrSuggest.shown[i];
  if (!typed || !f) return;
  input.value = withSlash(typed.folder + f.name);
  input.setSelectionRange(input.value.length, input.value.length);
  refreshAddrSuggest();
}

function onAddrKey(e) {
  const n = addrSuggest.shown.length;
  if (n === 0 || addrList().hidden) return;
  let handled = true;
  if (e.key === "ArrowDown") addrSuggest.at = (addrSuggest.at + 1) % n;
  else if (e.key === "ArrowUp") addrSuggest.at = addrSuggest.at <= 0 ? n - 1 : addrSuggest.at - 1;
  else if (e.key === "Tab" && !e.shiftKey) { acceptAddrSuggest(addrSuggest.at < 0 ? 0 : addrSuggest.at); return stopAddrKey(e); }
  else if (e.key === "Enter" && addrSuggest.at >= 0) {
    const f = addrSuggest.shown[addrSuggest.at];
    hideAddrSuggest();
    closeAddressEditor();
    navigateTo(f.path);
    return stopAddrKey(e);
  } else if (e.key === "Escape") { hideAddrSuggest(); return stopAddrKey(e); }
  else handled = false;
  if (!handled) return;
  drawAddrSuggest();
  stopAddrKey(e);
}

function stopAddrKey(e) {
  e.preventDefault();
  e.stopPropagation();
}

function wireCrumbMenus() {
  // Before the bar's own click handler, which opens the address editor on anything but a segment.
  $("breadcrumb").addEventListener("click", function (e) {
    const sep = e.target.closest(".crumb-sep[data-target]");
    if (!sep) return;
    e.stopImmediatePropagation();
    openCrumbMenu(sep);
  }, true);
  const input = $("addr-input");
  input.addEventListener("input", refreshAddrSuggest);
  input.addEventListener("blur", hideAddrSuggest);
  // The keys reach the list before the field's own Enter and Escape.
  $("addr-wrap").addEventListener("keydown", onAddrKey, true);
  const list = addrList();
  // A press on a row keeps the focus in the field.
  list.addEventListener("mousedown", function (e) { e.preventDefault(); });
  list.addEventListener("click", function (e) {
    const row = e.target.closest(".addr-opt");
    if (!row) return;
    const f = addrSuggest.shown[Number(row.getAttribute("data-index"))];
    hideAddrSuggest();
    closeAddressEditor();
    if (f) navigateTo(f.path);
  });
}
