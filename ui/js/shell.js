// Page shell: shared helpers (t, escapeHtml, fmtBytes, the type tests, localFileUrl), themes,
// languages, toasts, dropdown menus, modal dialogs and the window chrome.
// State: `backend` (set by startup.js), the current theme and language, the language's texts.
// Any file may call its helpers, showToast, openModal/closeModal and the menu functions;
// startup.js calls the theme and language builders, onLanguageChanged and wireShell.
"use strict";

// The host object; stays null until the bridge is found (see startup.js). A lexical binding,
// so declaring it never overwrites window.backend.
let backend = null;
function setBackend(b) { backend = b; }
let currentTheme = "oskeli";
let currentLang = "en";
function setLanguage(lang) { currentLang = lang; }
let LANG = "en";

const THEMES = ["oskeli", "dark", "light", "purple", "pink", "black", "claude", "ocean", "forest"];
const THEME_NAMES = {
  oskeli: "Oskeli", dark: "Dark", light: "Light", purple: "Purple", pink: "Pink",
  black: "Black", claude: "Claude", ocean: "Ocean", forest: "Forest",
};
const THEME_SWATCH = {
  oskeli: "#e10a17", dark: "#6d7cff", light: "#5663ff", purple: "#b57cec", pink: "#ff7eb3",
  black: "#9ca3af", claude: "#d65a00", ocean: "#38bdf8", forest: "#4ade80",
};
const LANGS = ["en", "fa"];
const LANG_NAMES = { en: "English", fa: "Persian (فارسی)" };

const UI = {
  en: {
    statusReady: "Ready to explore and download", downloadsBtn: "Downloads", fileExplorerBtn: "File Explorer",
    addDownload: "Add Download", settingsBtn: "Settings", heroTitle: "Frequent File", rename: "Rename",
    delete: "Delete", cancel: "Cancel", copy: "Copy", cut: "Cut", paste: "Paste", more: "More ▾",
    refresh: "Refresh", newFolder: "New Folder", newFile: "New File", properties: "Properties",
    noFiles: "No files selected", dropRefused: "The destination folder is the source folder or inside it", copySuccess: "Copied {count} item(s)", cutSuccess: "Cut {count} item(s)",
    pasteSuccess: "Pasted {count} item(s)", sortApplied: "Sort applied", folderExists: "Folder already exists",
    largeText: "File is too large to preview",
    renameOne: "Select one item to rename", pathNotFound: "Cannot find '{path}'. Check the spelling and try again.",
    dlFolderPath: "Type or paste a folder path and press Enter",
    conflictTitle: "Replace or skip", conflictFile: "The destination already has a file named \"{name}\".",
    conflictFolder: "The destination already has a folder named \"{name}\".", conflictCount: "{n} of {total}",
    conflictNew: "Item being pasted", conflictOld: "Item already there", conflictFolderKind: "Folder",
    conflictFolderNote: "Replace merges the two folders: files with the same names inside are replaced.",
    conflictFolderGoes: "Replace deletes the folder that is there now, with everything in it.",
    conflictAll: "Do this for all remaining conflicts", replace: "Replace", skip: "Skip", keepBoth: "Keep both",
    conflictFromArchive: "Item in the archive",
    extractLeftOut: "Left out {n} device or pipe entries: they are never extracted",
    archiveReadOnly: "Archives are read-only here: copy entries out to change them",
    archiveEntryUnread: "This entry could not be read from the archive",
    emptyName: "Type a name first",
    badName: 'A name cannot contain \\ / : * ? " < > |, be "." or "..", or end in a space or a dot',
    reservedName: "Windows keeps this name for a device: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 cannot be used, with or without an extension",
    removeFromList: "Remove from list", dlSavedAs: "Will be saved as “{name}”",
    dlStartedAs: "Download started as “{name}”", dlLinksStarted: "{count} downloads started", severalMost: "{count} links (the most at once)", dlLoginFor: "{host} asks for a login", dlRecycled: "Moved “{name}” to the Recycle Bin",
    navBack: "Back", navForward: "Forward", navUp: "Up",
    dlVerified: "Verified", dlChecksumMismatch: "Checksum does not match",
    dlCancelled: "Cancelled", dlPausedOf: "Paused — {done} of {total} MB",
    partialDownload: "Partial download", partialSize: "Partial",
    recycleBin: "Recycle Bin", trashRestore: "Restore", trashDeleteForGood: "Delete permanently",
    trashEmpty: "Empty Recycle Bin", trashColName: "Name", trashColOrigin: "Original location",
    trashColDate: "Date deleted", trashColSize: "Size", trashIsEmpty: "The Recycle Bin is empty",
    trashUnknownLocation: "Unknown location",
    trashOneItem: "1 item", trashItems: "{n} items", trashSelected: "{n} selected",
    trashRestored: "Restored {n} item(s)", trashDeleted: "Deleted {n} item(s)", trashDeleteFailed: "Delete failed",
    trashDeleteOne: 'Permanently delete "{name}"? This cannot be undone.',
    trashDeleteMany: "Permanently delete these {n} items? This cannot be undone.",
    trashEmptyAsk: "Permanently delete all items in the Recycle Bin?", trashEmptied: "Recycle Bin emptied",
    trashEmptyFailed: "Could not empty the Recycle Bin", open: "Open",
    openInNewWindow: "Open in new window", openInNewTab: "Open in new tab",
    copyToOtherPane: "Copy to other pane", moveToOtherPane: "Move to other pane", newTab: "New tab (Ctrl+T)",
    closeTab: "Close tab (Ctrl+W)", tabs: "Tabs", downloadsTab: "Downloads", searchTab: "Search",
    folderGone: "The folder no longer exists; its nearest parent is shown", unpin: "Unpin from Quick access", unpinned: "Removed from Quick access",
    noSubfolders: "No folders inside",
  },
  fa: {
    statusReady: "آماده برای کاوش و دانلود", downloadsBtn: "دانلودها", fileExplorerBtn: "فایل منیجر",
    addDownload: "افزودن دانلود", settingsBtn: "تنظیمات", heroTitle: "فایل پرتکرار", rename: "تغییر نام",
    delete: "حذف", cancel: "لغو", copy: "کپی", cut: "برش", paste: "جایگذاری", more: "بیشتر ▾",
    // U+200C (zero-width non-joiner) keeps the two halves of these compounds apart.
    refresh: "تازه\u200cسازی", newFolder: "پوشه جدید", newFile: "فایل جدید", properties: "مشخصات",
    noFiles: "فایلی انتخاب نشده", dropRefused: "پوشه‌ی مقصد همان پوشه‌ی مبدأ یا درون آن است", copySuccess: "{count} مورد کپی شد", cutSuccess: "{count} مورد برش داده شد",
    pasteSuccess: "{count} مورد جایگذاری شد", sortApplied: "مرتب\u200cسازی اعمال شد",
    folderExists: "پوشه از قبل وجود دارد", largeText: "فایل برای پیش\u200cنمایش بیش از حد بزرگ است",
    renameOne: "برای تغییر نام فقط یک مورد را انتخاب کنید", pathNotFound: "«{path}» پیدا نشد. املای آن را بررسی کنید و دوباره امتحان کنید.",
    dlFolderPath: "مسیر پوشه را بنویسید یا جایگذاری کنید و Enter را بزنید",
    conflictTitle: "جایگزینی یا رد کردن", conflictFile: "در مقصد از قبل فایلی با نام «{name}» وجود دارد.",
    conflictFolder: "در مقصد از قبل پوشه\u200cای با نام «{name}» وجود دارد.", conflictCount: "{n} از {total}",
    conflictNew: "مورد در حال جایگذاری", conflictOld: "مورد موجود در مقصد", conflictFolderKind: "پوشه",
    conflictFolderNote: "جایگزینی، دو پوشه را ادغام می\u200cکند: فایل\u200cهای هم\u200cنام درون آن جایگزین می\u200cشوند.",
    conflictFolderGoes: "جایگزینی، پوشه\u200cی موجود را با همه\u200cی محتوایش حذف می\u200cکند.",
    conflictAll: "برای همه\u200cی تداخل\u200cهای باقی\u200cمانده همین کار انجام شود",
    replace: "جایگزین کن", skip: "رد کن", keepBoth: "هر دو را نگه دار",
    conflictFromArchive: "مورد درون بایگانی",
    extractLeftOut: "{n} ورودی دستگاه یا پایپ کنار گذاشته شد: این‌ها هرگز استخراج نمی‌شوند",
    archiveReadOnly: "بایگانی‌ها اینجا فقط‌خواندنی‌اند: برای تغییر، ورودی‌ها را بیرون کپی کنید",
    archiveEntryUnread: "این ورودی از بایگانی خوانده نشد",
    emptyName: "ابتدا یک نام بنویسید",
    badName: 'نام نمی\u200cتواند \\ / : * ? " < > | داشته باشد، «.» یا «..» باشد، یا به فاصله یا نقطه ختم شود',
    reservedName: "ویندوز این نام را برای یک دستگاه نگه می\u200cدارد: CON، PRN، AUX، NUL، COM1 تا COM9 و LPT1 تا LPT9 با پسوند یا بدون آن به کار نمی\u200cروند",
    removeFromList: "حذف از فهرست", dlSavedAs: "با نام «{name}» ذخیره می\u200cشود",
    dlStartedAs: "دانلود با نام «{name}» آغاز شد", dlLinksStarted: "{count} دانلود آغاز شد", severalMost: "{count} پیوند (بیشترین تعداد در یک بار)", dlLoginFor: "{host} ورود می‌خواهد", dlRecycled: "«{name}» به سطل بازیافت منتقل شد",
    navBack: "بازگشت", navForward: "جلو", navUp: "بالا",
    dlVerified: "تأیید شد", dlChecksumMismatch: "چک\u200cسام مطابقت ندارد",
    dlCancelled: "لغو شد", dlPausedOf: "متوقف شده — {done} از {total} مگابایت",
    partialDownload: "دانلود ناتمام", partialSize: "ناتمام",
    recycleBin: "سطل بازیافت", trashRestore: "بازیابی", trashDeleteForGood: "حذف دائمی",
    trashEmpty: "خالی کردن سطل بازیافت", trashColName: "نام", trashColOrigin: "محل اصلی",
    trashColDate: "تاریخ حذف", trashColSize: "اندازه", trashIsEmpty: "سطل بازیافت خالی است",
    trashUnknownLocation: "محل نامعلوم",
    trashOneItem: "1 مورد", trashItems: "{n} مورد", trashSelected: "{n} مورد انتخاب شده",
    trashRestored: "{n} مورد بازیابی شد", trashDeleted: "{n} مورد برای همیشه حذف شد", trashDeleteFailed: "حذف انجام نشد",
    trashDeleteOne: "«{name}» برای همیشه حذف شود؟ این کار برگشت\u200cپذیر نیست.",
    trashDeleteMany: "این {n} مورد برای همیشه حذف شوند؟ این کار برگشت\u200cپذیر نیست.",
    trashEmptyAsk: "همه\u200cی موارد سطل بازیافت برای همیشه حذف شوند؟", trashEmptied: "سطل بازیافت خالی شد",
    trashEmptyFailed: "خالی کردن سطل بازیافت ممکن نشد", open: "باز کردن",
    openInNewWindow: "باز کردن در پنجره\u200cی جدید", openInNewTab: "باز کردن در زبانه\u200cی جدید",
    copyToOtherPane: "کپی به قاب دیگر", moveToOtherPane: "انتقال به قاب دیگر",
    newTab: "زبانه\u200cی جدید (Ctrl+T)", closeTab: "بستن زبانه (Ctrl+W)", tabs: "زبانه\u200cها",
    downloadsTab: "دانلودها", searchTab: "جستجو", folderGone: "این پوشه دیگر وجود ندارد؛ نزدیک\u200cترین پوشه\u200cی بالاتر نشان داده شد", unpin: "برداشتن از دسترسی سریع",
    unpinned: "از دسترسی سریع برداشته شد",
    noSubfolders: "پوشه\u200cای درون آن نیست",
  },
};

function $(id) { return document.getElementById(id); }

function t(key) {
  const table = UI[LANG] || UI.en;
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : key;
}

function escapeHtml(value) {
  return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function fmtBytes(n) {
  if (n === undefined || n === null || n === "" || isNaN(Number(n))) return "-";
  n = Number(n);
  if (n < 1024) return n + " B";
  const units = ["KB", "MB", "GB", "TB"];
  let v = n / 1024, i = 0;
  while (v >= 1024 && i < units.length - 1) { v /= 1024; i++; }
  return v.toFixed(1) + " " + units[i];
}

// The lower-cased text after the last dot of a name or full path ("" when there is none).
function lastExtension(name) {
  const m = /\.([^.\\/]+)$/.exec(String(name || ""));
  return m ? m[1].toLowerCase() : "";
}
function kindTest(list) {
  const set = new Set(list);
  return function (name) { return set.has(lastExtension(name)); };
}
const isImage = kindTest(["jpg", "jpeg", "png", "gif", "bmp", "webp"]);
const isVideo = kindTest(["mp4", "mkv", "avi", "mov", "wmv", "flv", "webm", "m4v", "mpg", "mpeg"]);
const isAudio = kindTest(["mp3", "wav", "flac", "ogg", "m4a", "aac", "wma", "opus"]);
const isText = kindTest(["txt", "log", "md", "py", "js", "html", "css", "json", "xml", "cfg", "ini", "java", "cpp", "c", "readme"]);

// URL of a local picture. The host gives the base in a page-load script; a plain file URL
// base takes the path with forward slashes, any other base the percent-encoded path.
function localFileUrl(path) {
  const base = window.__localFileBase;
  if (typeof base !== "string" || base === "" || base === "file:///") {
    return "file:///" + String(path).replace(/\\/g, "/");
  }
  return base + encodeURIComponent(path);
}

// Toasts sit above the status bar, which stays readable under them.
function placeToasts() {
  const bar = $("statusbar");
  const box = bar ? bar.getBoundingClientRect() : null;
  const above = box && box.height > 0 ? Math.max(30, Math.round(window.innerHeight - box.top + 8)) : 30;
  $("toast-container").style.bottom = above + "px";
}

// Texts write a counted noun as "item(s)"; shown, it takes the form that fits the number
// before it: "1 item", "3 items", "0 items".
function pluralizeCounts(text) {
  return String(text).replace(/(\d+)( of \d+)? (\w+)\(s\)/g, function (all, n, of, word) {
    const count = of ? of.slice(4) : n;
    return n + (of || "") + " " + word + (count === "1" ? "" : "s");
  });
}

// At most two toasts stand at once: a new one pushes out the oldest.
const MAX_TOASTS = 2;

function showToast(text) {
  const box = $("toast-container");
  const el = document.createElement("div");
  el.className = "toast";
  el.textContent = pluralizeCounts(text);
  placeToasts();
  while (box.children.length >= MAX_TOASTS) box.firstElementChild.remove();
  box.appendChild(el);
  setTimeout(function () { el.remove(); }, 3000);
}

function positionDropdown(button, menu, preferTop) {
  const r = button.getBoundingClientRect();
  const W = window.innerWidth, H = window.innerHeight, m = 8;
  const w = menu.offsetWidth || r.width || 160;
  const h = menu.offsetHeight || 200;
  const below = r.bottom + 6, above = r.top - 6 - h;
  const belowFits = below + h <= H - m, aboveFits = above >= m;
  let top;
  if (preferTop && aboveFits) top = above;
  else if (belowFits) top = below;
  else if (aboveFits) top = above;
  else top = (H - r.bottom > r.top) ? below : above;
  top = Math.max(m, Math.min(top, H - m - h));
  let left = r.left;
  if (left + w > W - m) left = W - m - w;
  left = Math.max(m, left);
  menu.style.top = top + "px";
  menu.style.left = left + "px";
  menu.style.bottom = "";
  menu.style.minWidth = r.width + "px";
  menu.style.maxWidth = (W - 16) + "px";
}

function isMenuOpen(menu) { return menu.classList.contains("open"); }
function closeMenu(menu) { menu.classList.remove("open"); }
function openMenuAt(button, menu, preferTop) {
  menu.classList.add("open");
  positionDropdown(button, menu, preferTop);
}

// The settings dropdowns: each toggled by its own button, opening one closes the others,
// no closing on outside clicks.
const SETTINGS_MENUS = [["theme-btn", "theme-menu"], ["lang-btn", "lang-menu"], ["set-drive-btn", "set-drive-menu"], ["set-start-btn", "set-start-menu"]];
function toggleSettingsMenu(menuId) {
  const menu = $(menuId);
  const wasOpen = isMenuOpen(menu);
  SETTINGS_MENUS.forEach(function (p) { closeMenu($(p[1])); });
  if (!wasOpen) openMenuAt($(SETTINGS_MENUS.find(function (p) { return p[1] === menuId; })[0]), menu, false);
}

// A dropdown button: its text on the start side and the caret on the end side, while its text
// content stays "<text> ▾".
function setDropdownButton(button, text) {
  button.textContent = text + " ";
  const caret = document.createElement("span");
  caret.className = "dd-caret";
  caret.textContent = "▾";
  button.appendChild(caret);
}

function swatchHtml(color) { return '<span class="swatch" style="background:' + color + '"></span>'; }

function applyTheme(id) {
  currentTheme = id;
  document.documentElement.setAttribute("data-theme", id);
  document.body.setAttribute("data-theme", id);
  const known = Object.prototype.hasOwnProperty.call(THEME_NAMES, id);
  $("theme-btn").innerHTML = swatchHtml(known ? THEME_SWATCH[id] : "#888") +
    "<span>" + escapeHtml(known ? THEME_NAMES[id] : id) + '</span><span class="dd-caret">▾</span>';
}

function buildThemeMenu() {
  $("theme-menu").innerHTML = THEMES.map(function (id) {
    return '<div class="theme-menu-item" data-theme-id="' + id + '">' + swatchHtml(THEME_SWATCH[id]) +
      "<span>" + THEME_NAMES[id] + "</span></div>";
  }).join("");
  $("theme-menu").addEventListener("click", function (e) {
    const row = e.target.closest(".theme-menu-item");
    if (!row) return;
    const id = row.getAttribute("data-theme-id");
    closeMenu($("theme-menu"));
    applyTheme(id);
    if (backend) backend.set_theme(id);
  });
}

const LANG_TEXTS = [
  ["status-text", "statusReady"], ["settings-btn", "settingsBtn"], ["hero-title", "heroTitle"],
  ["rename-btn", "rename"], ["cancel-select-btn", "cancel"], ["copy-btn", "copy"], ["cut-btn", "cut"],
  ["paste-btn", "paste"], ["more-btn", "more"], ["add-download-btn", "addDownload"],
  ["trash-restore-btn", "trashRestore"], ["trash-delete-btn", "trashDeleteForGood"], ["trash-empty-btn", "trashEmpty"],
  ["trash-col-name", "trashColName"], ["trash-col-origin", "trashColOrigin"], ["trash-col-date", "trashColDate"],
  ["trash-col-size", "trashColSize"],
];

// The names that assistive technology reads for the glyph-only toolbar buttons.
const NAV_LABELS = [["back-btn", "navBack"], ["forward-btn", "navForward"], ["up-btn", "navUp"], ["refresh-btn", "refresh"]];

function applyLanguage(code) {
  LANG = code;
  document.documentElement.setAttribute("dir", code === "fa" ? "rtl" : "ltr");
  applyStaticTexts();
  LANG_TEXTS.forEach(function (p) { $(p[0]).textContent = t(p[1]); });
  NAV_LABELS.forEach(function (p) { $(p[0]).setAttribute("aria-label", t(p[1])); });
  $("downloads-btn").textContent = t(viewIs("downloads") ? "fileExplorerBtn" : "downloadsBtn");
  if (viewIs("trash")) relabelRecycleBin();
  // The status bar's words follow only while every text is in the language.
  else if (currentPath && !viewIs("downloads") && wholePageLanguage) { updateStatusBar(); updateDriveInfo(); }
}

function showLanguageButton(code) {
  setDropdownButton($("lang-btn"), Object.prototype.hasOwnProperty.call(LANG_NAMES, code) ? LANG_NAMES[code] : code);
}

function buildLangMenu() {
  $("lang-menu").innerHTML = LANGS.map(function (code) {
    return '<div class="dd-row" data-lang="' + code + '">' + escapeHtml(LANG_NAMES[code]) + "</div>";
  }).join("");
  $("lang-menu").addEventListener("click", function (e) {
    const row = e.target.closest(".dd-row");
    if (!row) return;
    const code = row.getAttribute("data-lang");
    currentLang = code;
    showLanguageButton(code);
    closeMenu($("lang-menu"));
    if (backend) backend.set_language(code);
    applyLanguage(code);
  });
}

function onLanguageChanged(code) {
  currentLang = code;
  showLanguageButton(code);
  applyLanguage(code);
}

// Dialogs: overlays shown with display "flex"; a click on the backdrop itself closes the overlay.
function openModal(id) { $(id).style.display = "flex"; dialogOpened(id); }
function closeModal(id) { $(id).style.display = "none"; dialogClosed(id); }
function anyModalOpen() {
  return Array.prototype.some.call(document.querySelectorAll(".custom-modal-overlay"),
    function (o) { return o.style.display === "flex"; });
}

function hideLoadingOverlay() {
  $("loading-overlay").style.display = "none";
  $("app").style.display = "grid";
}

function wireShell() {
  document.querySelectorAll(".custom-modal-overlay").forEach(function (overlay) {
    overlay.addEventListener("click", function (e) { if (e.target === overlay) closeModal(overlay.id); });
  });
  $("wf-min").addEventListener("click", function () { if (backend) backend.win_minimize(); });
  $("wf-max").addEventListener("click", function () { if (backend) backend.win_maximize(); });
  $("wf-close").addEventListener("click", function () { if (backend) backend.win_close(); });

  const dragExempt = "button, input, textarea, a, select, .controls, .wf-btn";
  [$("winframe"), document.querySelector("header.topbar")].forEach(function (el) {
    el.addEventListener("mousedown", function (e) {
      if (e.button !== 0 || e.detail > 1 || e.target.closest(dragExempt)) return;
      if (backend) backend.win_drag();
    });
    el.addEventListener("dblclick", function (e) {
      if (e.target.closest(dragExempt)) return;
      if (backend) backend.win_maximize();
    });
  });
  document.querySelectorAll("#resizers .rsz").forEach(function (h) {
    h.addEventListener("mousedown", function (e) {
      if (e.button !== 0) return;
      e.preventDefault();
      if (backend) backend.win_resize(h.getAttribute("data-edge"));
    });
  });
  SETTINGS_MENUS.forEach(function (p) {
    $(p[0]).addEventListener("click", function () { toggleSettingsMenu(p[1]); });
  });
  window.addEventListener("resize", placeToasts);
}
