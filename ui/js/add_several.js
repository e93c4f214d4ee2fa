// "Add several…": many links at once, pasted one a line or written as a pattern
// ("https://example.org/file[001-120].jpg", "photo-[a-c].png"), previewed by name, all added in
// one folder as queued downloads (the queue starts them as places come free). The browser
// extension's "Download all links" opens it with the selection's links.
// State: none beyond the dialog's fields. Others call openAddSeveral and expandLinkPattern.
"use strict";

const MOST_SEVERAL_LINKS = 5000;

// The texts a pattern stands for, in order: each "[from-to]" of numbers (zero-padded to the
// width of `from` when that starts with 0) or of single letters gives every value between them;
// several give every combination, the first varying slowest. Other brackets stay as they are.
// At most `most` texts.
function expandLinkPattern(text, most) {
  const limit = most || MOST_SEVERAL_LINKS;
  const m = /\[(\d+)-(\d+)\]|\[([a-zA-Z])-([a-zA-Z])\]/.exec(text);
  if (!m) return [text];
  const head = text.slice(0, m.index), tail = text.slice(m.index + m[0].length);
  const values = [];
  if (m[1] !== undefined) {
    const from = parseInt(m[1], 10), to = parseInt(m[2], 10);
    const width = m[1].length > 1 && m[1][0] === "0" ? m[1].length : 0;
    const step = from <= to ? 1 : -1;
    for (let n = from; values.length < limit; n += step) {
      values.push(String(n).padStart(width, "0"));
      if (n === to) break;
    }
  } else {
    const a = m[3].charCodeAt(0), b = m[4].charCodeAt(0);
    const step = a <= b ? 1 : -1;
    if ((m[3] >= "a") !== (m[4] >= "a")) values.push(m[0]);  // "[a-Z]" is no range: kept as written
    else for (let c = a; values.length < limit; c += step) {
      values.push(String.fromCharCode(c));
      if (c === b) break;
    }
  }
  const out = [];
  for (const v of values) {
    for (const rest of expandLinkPattern(tail, limit)) {
      out.push(head + v + rest);
      if (out.length >= limit) return out;
    }
  }
  return out;
}

// The web links a text holds: each line trimmed, patterns expanded, each link once.
function severalLinks(text) {
  const seen = new Set();
  const out = [];
  for (const line of String(text).split(/\r?\n/)) {
    const l = line.trim();
    if (!/^https?:\/\/\S+$/i.test(l)) continue;
    for (const link of expandLinkPattern(l, MOST_SEVERAL_LINKS)) {
      if (seen.has(link)) continue;
      seen.add(link);
      out.push(link);
      if (out.length >= MOST_SEVERAL_LINKS) return out;
    }
  }
  return out;
}

function refreshSeveralPreview() {
  const links = severalLinks($("several-links").value);
  $("several-count").textContent = links.length === MOST_SEVERAL_LINKS
    ? t("severalMost").replace("{count}", String(links.length))
    : plural(links.length, " link", " links");
  const shown = links.slice(0, 200);
  $("several-preview").innerHTML = shown.map(function (l) {
    return '<div class="several-row"><span class="several-name">' + escapeHtml(nameFromUrl(l)) +
      '</span><span class="several-url">' + escapeHtml(l) + "</span></div>";
  }).join("") + (links.length > shown.length ? '<div class="several-more">…</div>' : "");
  $("several-start").disabled = links.length === 0;
}

function openAddSeveral(links) {
  hideContextMenu();
  $("several-links").value = Array.isArray(links) ? links.join("\n") : "";
  $("several-folder").value = dlSaveFolder;
  if (!dlSaveFolder && backend) {
    backend.get_special_folder("downloads", function (folder) {
      if (typeof folder === "string" && $("several-folder").value === "") $("several-folder").value = folder;
    });
  }
  refreshSeveralPreview();
  openModal("add-several-overlay");
  $("several-links").focus();
}

function closeAddSeveral() { closeModal("add-several-overlay"); }

function startSeveral() {
  const links = severalLinks($("several-links").value);
  const folder = $("several-folder").value.trim();
  if (links.length === 0) return;
  if (!folder || isDriveRoot(folder)) { showToast("Please choose a folder for the downloads"); $("several-folder").focus(); return; }
  closeAddSeveral();
  rememberDlFolder(folder);
  if (!viewIs("downloads")) toggleDownloadsView();
  links.forEach(function (l) { backend.start_external_download_fast(l, nameFromUrl(l), folder); });
  showToast(t("dlLinksStarted").replace("{count}", String(links.length)));
}

function wireAddSeveral() {
  $("several-links").addEventListener("input", refreshSeveralPreview);
  $("several-start").addEventListener("click", startSeveral);
  document.querySelectorAll("#add-several-overlay .several-cancel").forEach(function (b) {
    b.addEventListener("click", closeAddSeveral);
  });
}
