// Formatted previews: source code with its syntax coloured (Prism), Markdown rendered (marked,
// then DOMPurify, with no script, no remote pictures and no links that leave the page), tables
// of comma- or tab-separated values, and fonts as sample lines. Each is built from up to kPreviewTextBytes that the
// host reads (`read_preview_text`). Files the plain text preview shows (isText) keep it and offer
// "Formatted" beside it; the choice holds for the rest of the session. Other code, Markdown and
// table files, which had no preview, are shown formatted at once.
// State: previewFormatted (the user's choice), the vendor libraries' globals Prism, marked and
// DOMPurify. preview.js calls richKind, previewRich, offerFormatted, isFont and previewFont;
// pdfpreview.js calls readFileBytes.
"use strict";

const PREVIEW_RICH_BYTES = 512 * 1024;   // what read_preview_text reads at most
const PREVIEW_HIGHLIGHT_CHARS = 200000;  // past this the code is shown uncoloured
const PREVIEW_TABLE_ROWS = 500;
const PREVIEW_TABLE_COLUMNS = 50;

const FILE_PART_BYTES = 4 * 1024 * 1024;  // what read_file_part gives at most

let previewFormatted = false;

// File endings and the Prism grammar each is coloured with.
const CODE_GRAMMARS = {
  js: "javascript", mjs: "javascript", cjs: "javascript", jsx: "javascript", ts: "typescript", tsx: "typescript",
  py: "python", pyw: "python", c: "c", h: "c", cpp: "cpp", cc: "cpp", cxx: "cpp", hpp: "cpp", hh: "cpp",
  cs: "csharp", java: "java", kt: "kotlin", kts: "kotlin", go: "go", rs: "rust", swift: "swift", lua: "lua",
  rb: "ruby", php: "php", sh: "bash", bash: "bash", zsh: "bash", ps1: "powershell", psm1: "powershell",
  bat: "batch", cmd: "batch", json: "json", yaml: "yaml", yml: "yaml", toml: "ini", ini: "ini", cfg: "ini",
  sql: "sql", html: "markup", htm: "markup", xml: "markup", svg: "markup", xaml: "markup", css: "css",
  cmake: "clike",
};
const MARKDOWN_ENDINGS = new Set(["md", "markdown", "mdown", "mkd"]);
const TABLE_SEPARATORS = { csv: ",", tsv: "\t" };

// "code", "markdown", "table" or "" for a file with none of these formats.
function richKind(path) {
  const ext = lastExtension(path);
  if (MARKDOWN_ENDINGS.has(ext)) return "markdown";
  if (Object.prototype.hasOwnProperty.call(TABLE_SEPARATORS, ext)) return "table";
  if (Object.prototype.hasOwnProperty.call(CODE_GRAMMARS, ext)) return "code";
  return "";
}

function previewButton(label, onClick) {
  const b = document.createElement("button");
  b.className = "ghost preview-format-btn";
  b.textContent = label;
  b.addEventListener("click", onClick);
  return b;
}

// Under the plain text of a file that has a formatted view: the button that switches to it.
function offerFormatted(wrap, path, current) {
  if (richKind(path) === "" || typeof backend.read_preview_text !== "function") return;
  wrap.appendChild(previewButton(tr("Formatted"), function () {
    previewFormatted = true;
    if (current()) previewRich(path, current);
  }));
}

function previewRich(path, current) {
  Promise.resolve(backend.read_preview_text(path)).then(function (text) {
    if (!current()) return;
    text = typeof text === "string" ? text : "";
    if (text === "") { showPreviewMessage(tr("Empty file"), true); return; }
    const wrap = document.createElement("div");
    wrap.className = "preview-text-wrap preview-rich";
    const kind = richKind(path);
    wrap.appendChild(kind === "markdown" ? markdownView(text) : kind === "table" ? tableView(text, TABLE_SEPARATORS[lastExtension(path)])
      : codeView(text, CODE_GRAMMARS[lastExtension(path)]));
    const entry = shownEntry(path);
    if (entry && Number(entry.size) > PREVIEW_RICH_BYTES) {
      const note = document.createElement("div");
      note.className = "preview-note";
      note.textContent = tr("Only the beginning of the file is shown");
      wrap.appendChild(note);
    }
    if (isText(path)) {
      wrap.appendChild(previewButton(tr("Plain text"), function () {
        previewFormatted = false;
        if (current()) previewText(path, current);
      }));
    }
    emptyPreviewPane().appendChild(wrap);
  }, function () { if (current()) showPreviewMessage(tr("Empty file"), true); });
}

function codeView(text, grammar) {
  const pre = document.createElement("pre");
  pre.className = "preview-text preview-code language-" + grammar;
  const code = document.createElement("code");
  const lang = typeof Prism !== "undefined" && Prism.languages[grammar];
  // Prism writes the text escaped, in spans of its own classes.
  if (lang && text.length <= PREVIEW_HIGHLIGHT_CHARS) code.innerHTML = Prism.highlight(text, lang, grammar);
  else code.textContent = text;
  pre.appendChild(code);
  return pre;
}

// Markdown as HTML with nothing in it that runs or reaches out: DOMPurify keeps only inert
// markup; pictures other than data: ones and every link target are taken out.
function markdownView(text) {
  const box = document.createElement("div");
  box.className = "preview-text preview-markdown";
  box.dir = "auto";
  if (typeof marked === "undefined" || typeof DOMPurify === "undefined") { box.textContent = text; return box; }
  const html = marked.parse(text, { gfm: true, async: false });
  const clean = DOMPurify.sanitize(html, {
    RETURN_DOM_FRAGMENT: true,
    FORBID_TAGS: ["style", "form", "input", "button", "textarea", "select", "iframe", "object", "embed", "video", "audio", "source"],
    FORBID_ATTR: ["style", "srcset", "action", "formaction"],
  });
  clean.querySelectorAll("img").forEach(function (img) {
    if (/^data:image\//i.test(img.getAttribute("src") || "")) return;
    const alt = document.createElement("span");
    alt.className = "preview-md-img";
    alt.textContent = img.getAttribute("alt") || "";
    img.replaceWith(alt);
  });
  clean.querySelectorAll("a").forEach(function (a) {
    const span = document.createElement("span");
    span.className = "preview-md-link";
    span.title = a.getAttribute("href") || "";
    while (a.firstChild) span.appendChild(a.firstChild);
    a.replaceWith(span);
  });
  box.appendChild(clean);
  return box;
}

// Rows of fields separated by `sep`; quoted fields may hold the separator, line breaks and
// doubled quotes. A semicolon separates the fields of a .csv file whose first line has more of
// them than commas (as spreadsheets write in many countries).
function parseTable(text, sep) {
  if (sep === ",") {
    const first = text.split(/\r?\n/, 1)[0];
    if ((first.match(/;/g) || []).length > (first.match(/,/g) || []).length) sep = ";";
  }
  const rows = [];
  let row = [], field = "", quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c !== '"') field += c;
      else if (text[i + 1] === '"') { field += '"'; i++; }
      else quoted = false;
    } else if (c === '"' && field === "") quoted = true;
    else if (c === sep) { row.push(field); field = ""; }
    else if (c === "\n" || c === "\r") {
      if (c === "\r" && text[i + 1] === "\n") i++;
      row.push(field); field = "";
      rows.push(row); row = [];
      if (rows.length > PREVIEW_TABLE_ROWS) return rows;
    } else field += c;
  }
  if (field !== "" || row.length > 0) { row.push(field); rows.push(row); }
  return rows;
}

function tableView(text, sep) {
  const rows = parseTable(text, sep);
  const box = document.createElement("div");
  box.className = "preview-text preview-table-box";
  const table = document.createElement("table");
  table.className = "preview-table";
  rows.slice(0, PREVIEW_TABLE_ROWS).forEach(function (fields, r) {
    const tr_ = document.createElement("tr");
    fields.slice(0, PREVIEW_TABLE_COLUMNS).forEach(function (f) {
      const cell = document.createElement(r === 0 ? "th" : "td");
      cell.textContent = f;
      cell.dir = "auto";
      tr_.appendChild(cell);
    });
    table.appendChild(tr_);
  });
  box.appendChild(table);
  return box;
}

// `length` bytes of a regular file from `offset` (read_file_part), in pieces of at most what one
// call reads.
function readFileBytes(path, offset, length) {
  const parts = [];
  for (let at = offset; at < offset + length; at += FILE_PART_BYTES) {
    parts.push(Promise.resolve(backend.read_file_part(path, at, Math.min(FILE_PART_BYTES, offset + length - at))));
  }
  return Promise.all(parts).then(function (texts) {
    const chunks = texts.map(function (b64) {
      if (typeof b64 !== "string") throw new Error("unreadable");
      const bin = atob(b64), bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      return bytes;
    });
    const out = new Uint8Array(chunks.reduce(function (n, c) { return n + c.length; }, 0));
    let at = 0;
    chunks.forEach(function (c) { out.set(c, at); at += c.length; });
    if (out.length !== length) throw new Error("short read");
    return out;
  });
}

// ---- fonts ----

const FONT_ENDINGS = new Set(["ttf", "otf", "woff", "woff2"]);
const FONT_PREVIEW_BYTES = 16 * 1024 * 1024;
let fontPreviewCount = 0;

function isFont(path) { return FONT_ENDINGS.has(lastExtension(path)); }

// A font as sample lines at three sizes, in the Latin and Persian alphabets and digits. The font
// is loaded from its bytes into the page only: nothing is installed.
function previewFont(path, current) {
  const entry = shownEntry(path);
  const size = entry ? Number(entry.size) : 0;
  if (!(size > 0) || size > FONT_PREVIEW_BYTES || typeof FontFace !== "function") { showPreviewMessage(tr("Preview not available"), true); return; }
  readFileBytes(path, 0, size).then(function (bytes) {
    if (!current()) return null;
    const face = new FontFace("oskeli-font-preview-" + (++fontPreviewCount), bytes.buffer);
    return face.load();
  }).then(function (face) {
    if (!face || !current()) return;
    if (document.fonts) document.fonts.add(face);
    const box = document.createElement("div");
    box.className = "preview-font";
    const name = document.createElement("div");
    name.className = "preview-font-name";
    name.textContent = baseName(path);
    box.appendChild(name);
    [[28, "The quick brown fox jumps over the lazy dog"], [20, "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"],
     [16, "0123456789 .,;:!?@&(){}[]"], [22, "نمونه\u200cی متن فارسی ۱۲۳۴۵"]].forEach(function (line) {
      const el = document.createElement("div");
      el.className = "preview-font-line";
      el.style.fontFamily = JSON.stringify(face.family);
      el.style.fontSize = line[0] + "px";
      el.dir = "auto";
      el.textContent = line[1];
      box.appendChild(el);
    });
    emptyPreviewPane().appendChild(box);
  }).catch(function () { if (current()) showPreviewMessage(tr("Preview not available"), true); });
}
