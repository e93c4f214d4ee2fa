// The whole page in Persian, when the setting "Every text in the language" is on (by default
// only the main texts of shell.js's UI table follow the language, and dialogs stay English). The
// document's own texts (labels, buttons, menus, dialogs, placeholders, tooltips and accessible
// names) are read once as the document was loaded and put into the language from the table
// below, keyed by their English text; texts the page writes itself go through tr(english).
// State: staticTexts (each text of the document and its English), wholePageLanguage.
// shell.js calls applyStaticTexts from applyLanguage; startup.js calls takeWholePageLanguage
// with the settings record and wireWholePageLanguage.
"use strict";

const FA_TEXTS = {
  "Loading…": "در حال بارگذاری…", "Home": "خانه", "Quick access": "دسترسی سریع", "This PC": "این رایانه",
  "Desktop": "دسکتاپ", "Downloads": "دانلودها", "Documents": "اسناد", "Pictures": "تصاویر", "Videos": "ویدیوها",
  "Music": "موسیقی", "Recycle Bin": "سطل بازیافت", "Places": "مکان\u200cها", "Folder": "پوشه",
  "Minimize": "کوچک کردن", "Maximize": "بزرگ کردن", "Close": "بستن",
  "Back (Alt+←)": "بازگشت (Alt+←)", "Forward (Alt+→)": "جلو (Alt+→)", "Up one level (Backspace)": "یک سطح بالاتر (Backspace)",
  "Refresh (F5)": "تازه\u200cسازی (F5)", "Back": "بازگشت", "Forward": "جلو", "Up": "بالا", "Refresh": "تازه\u200cسازی",
  "Click to type a path": "برای نوشتن مسیر کلیک کنید", "Address": "نشانی",
  "Type a folder path and press Enter…": "مسیر پوشه را بنویسید و Enter را بزنید…", "Folders": "پوشه\u200cها",
  "Search…": "جستجو…", "Search": "جستجو", "Search current folder (Ctrl+F)": "جستجو در پوشه\u200cی فعلی (Ctrl+F)",
  "Files": "فایل\u200cها", "More": "بیشتر", "View": "نما", "Preview": "پیش\u200cنمایش",
  "Rename with extension": "تغییر نام همراه با پسوند", "Hide extensions": "پنهان کردن پسوندها",
  "Limit name": "کوتاه کردن نام", "Show hidden files": "نمایش فایل\u200cهای پنهان", "Icons": "آیکون\u200cها",
  "Details": "جزئیات", "New Folder": "پوشه جدید", "New File": "فایل جدید", "Sort": "مرتب\u200cسازی",
  "Restore": "بازیابی", "Delete permanently": "حذف دائمی", "Empty Recycle Bin": "خالی کردن سطل بازیافت",
  "Name": "نام", "Original location": "محل اصلی", "Date deleted": "تاریخ حذف", "Size": "اندازه",
  "Rename": "تغییر نام", "New name:": "نام جدید:", "Extension:": "پسوند:", "Submit": "ثبت", "Cancel": "لغو",
  "Folder name:": "نام پوشه:", "Create": "ساختن", "File name (with extension):": "نام فایل (با پسوند):",
  "Properties": "مشخصات", "Keyboard shortcuts": "میان\u200cبرهای صفحه\u200cکلید", "Delete": "حذف",
  "Move to Recycle Bin": "انتقال به سطل بازیافت", "Replace or skip": "جایگزینی یا رد کردن",
  "Item being pasted": "مورد در حال جایگذاری", "Item already there": "مورد موجود در مقصد",
  "Do this for all remaining conflicts": "برای همه\u200cی تداخل\u200cهای باقی\u200cمانده همین کار انجام شود",
  "Skip": "رد کن", "Keep both": "هر دو را نگه دار", "Replace": "جایگزین کن",
  "Sort by": "مرتب\u200cسازی بر اساس", "Date modified": "تاریخ تغییر", "Type": "نوع", "Apply": "اعمال",
  "Settings": "تنظیمات", "Theme": "پوسته", "Language": "زبان", "Default Download Drive": "درایو پیش\u200cفرض دانلود",
  "Open at start": "باز کردن در شروع", "Show the Frequent File banner": "نمایش نوار فایل پرتکرار", "First drive": "نخستین درایو", "Last folder shown": "آخرین پوشه\u200cی نمایش\u200cداده\u200cشده",
  "Frequent File": "فایل پرتکرار", "Show the banner": "نمایش نوار", "Default File Explorer": "فایل منیجر پیش\u200cفرض",
  "Set as default": "پیش\u200cفرض کن", "Restore default": "بازگرداندن پیش\u200cفرض ویندوز", "Updates": "به\u200cروزرسانی\u200cها",
  "Check for updates": "بررسی به\u200cروزرسانی", "Download update": "دانلود به\u200cروزرسانی", "About": "درباره",
  "A better file explorer for Windows.": "یک فایل منیجر بهتر برای ویندوز.",
  "Add Download": "افزودن دانلود", "Download URL:": "نشانی دانلود:", "File Name:": "نام فایل:",
  "Save Location:": "محل ذخیره:", "Create Folder": "ساختن پوشه", "← Back": "→ بازگشت", "Select Folder": "انتخاب پوشه",
  "Folder path": "مسیر پوشه", "Checksum": "چک\u200cسام", "(optional)": "(اختیاری)", "Download": "دانلود",
  "SHA-256, SHA-1 or MD5 — checked when the download ends": "SHA-256، SHA-1 یا MD5 — در پایان دانلود بررسی می\u200cشود",
  "Extract": "استخراج", "Extract into the folder:": "استخراج در پوشه\u200cی:", "Compress to…": "فشرده\u200cسازی در…",
  "Archive name:": "نام بایگانی:", "Format:": "قالب:", "Compression:": "فشرده\u200cسازی:", "Fast": "سریع",
  "Normal": "معمولی", "Best": "بیشترین", "Compress": "فشرده کن", "Password": "گذرواژه",
  "This archive is protected. Password:": "این بایگانی محافظت شده است. گذرواژه:",
  "Download speed": "سرعت دانلود", "Limit the speed": "محدود کردن سرعت", "Downloads at once": "دانلودهای هم\u200cزمان",
  "Speed": "سرعت", "Unit": "واحد",
  "Oskeli": "اسکلی", "Dark": "تیره", "Light": "روشن", "Purple": "بنفش", "Pink": "صورتی", "Black": "سیاه",
  "Claude": "Claude", "Ocean": "اقیانوس", "Forest": "جنگل",
  // Texts the page writes itself.
  " item": " مورد", " items": " مورد", " result": " نتیجه", " results": " نتیجه", " selected": " انتخاب شده",
  "Search results in": "نتایج جستجو در", "Open": "باز کردن", "Open with…": "باز کردن با…",
  "Open in new window": "باز کردن در پنجره\u200cی جدید", "Pin to Quick access": "سنجاق به دسترسی سریع",
  "Compress to ZIP…": "فشرده\u200cسازی به ZIP…", "Copy as path": "کپی مسیر", "Open in Terminal": "باز کردن در ترمینال",
  "Path copied to clipboard": "مسیر کپی شد", "Copy": "کپی", "Paste": "جایگذاری", "Extract here": "استخراج در همین\u200cجا",
  "Extract…": "استخراج…", "Pause": "توقف", "Resume": "ادامه", "Retry": "تلاش دوباره", "Show in folder": "نمایش در پوشه",
  "Start now": "شروع همین حالا", "Copy URL": "کپی نشانی", "Download again": "دانلود دوباره", "Formatted": "قالب\u200cبندی\u200cشده", "Plain text": "متن ساده", "Previous page": "صفحه\u200cی قبل", "Next page": "صفحه\u200cی بعد",
  "Page {n} of {total}": "صفحه\u200cی {n} از {total}",
  "Only the beginning of the file is shown": "فقط ابتدای فایل نشان داده می\u200cشود", "Paste URL": "جایگذاری نشانی", "Clear finished": "پاک کردن تمام\u200cشده\u200cها",
  "Add download…": "افزودن دانلود…", "Waiting in queue…": "در صف انتظار…", "Move up": "بالا بردن", "Move down": "پایین بردن",
  "Start all": "شروع همه", "Stop all": "توقف همه", "Speed limit…": "محدودیت سرعت…", "No limit": "بدون محدودیت",
  "Drag to change the order": "برای تغییر ترتیب بکشید", "Nothing to undo": "چیزی برای واگرد نیست",
  "Nothing to redo": "چیزی برای انجام دوباره نیست", "No file selected": "فایلی انتخاب نشده",
  "Empty folder": "پوشه خالی است", "Empty file": "فایل خالی است", "Preview not available": "پیش\u200cنمایش در دسترس نیست",
  "Cannot preview this file": "پیش\u200cنمایش این فایل ممکن نیست", "Copying": "در حال کپی", "Moving": "در حال انتقال",
  "Deleting": "در حال حذف", "Moving to the Recycle Bin": "در حال انتقال به سطل بازیافت", "Cancelling…": "در حال لغو…",
  "Working": "در حال کار", " active": " فعال", " total": " در کل", " completed": " تمام\u200cشده", " connections": " اتصال",
  " download": " دانلود", " downloads": " دانلود", "+ Add Download": "+ افزودن دانلود", "No downloads yet": "هنوز دانلودی نیست",
  "Paste a link here or press “+ Add Download”.": "پیوندی را اینجا جایگذاری کنید یا «+ افزودن دانلود» را بزنید.", "Every text in the language": "همه\u200cی متن\u200cها به این زبان", "Status: Oskeli is the default": "وضعیت: اسکلی پیش\u200cفرض است",
  "Status: Windows default": "وضعیت: پیش\u200cفرض ویندوز", "free of": "آزاد از", "Paste a link here": "پیوندی را اینجا جایگذاری کنید",
};

const staticTexts = { nodes: null, attrs: null };
let wholePageLanguage = false;

// Every text of the document as loaded, and the attributes a person reads or hears.
function collectStaticTexts() {
  staticTexts.nodes = [];
  staticTexts.attrs = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const en = n.data.trim();
    if (Object.prototype.hasOwnProperty.call(FA_TEXTS, en)) staticTexts.nodes.push({ node: n, en: n.data, shown: n.data });
  }
  document.querySelectorAll("[placeholder], [title], [aria-label]").forEach(function (el) {
    ["placeholder", "title", "aria-label"].forEach(function (name) {
      const en = el.getAttribute(name);
      if (en && Object.prototype.hasOwnProperty.call(FA_TEXTS, en)) staticTexts.attrs.push({ el: el, name: name, en: en, shown: en });
    });
  });
}

// A size, a date or a path inside a Persian sentence keeps its own left-to-right order.
function ltrPart(text) { return wholePersian() ? "\u2066" + text + "\u2069" : text; }

function wholePersian() { return LANG === "fa" && wholePageLanguage; }

function tr(english) {
  return wholePersian() && Object.prototype.hasOwnProperty.call(FA_TEXTS, english) ? FA_TEXTS[english] : english;
}

// Puts the document's texts into the language chosen. A text the page has since written itself
// (a button that names another view, say) is left to the page.
function applyStaticTexts() {
  if (staticTexts.nodes === null) collectStaticTexts();
  staticTexts.nodes.forEach(function (s) {
    if (s.node.data !== s.shown) return;
    const lead = s.en.match(/^\s*/)[0], tail = s.en.match(/\s*$/)[0];
    s.shown = lead + tr(s.en.trim()) + tail;
    s.node.data = s.shown;
  });
  staticTexts.attrs.forEach(function (s) {
    if (s.el.getAttribute(s.name) !== s.shown) return;
    s.shown = tr(s.en);
    s.el.setAttribute(s.name, s.shown);
  });
  document.documentElement.setAttribute("lang", wholePersian() ? "fa" : "en");
  document.documentElement.classList.toggle("whole-lang", wholePersian());
}

function takeWholePageLanguage(on) {
  wholePageLanguage = on;
  syncCheck("set-whole-lang-check", on);
}

function wireWholePageLanguage() {
  $("set-whole-lang-check").addEventListener("change", function () {
    takeWholePageLanguage($("set-whole-lang-check").checked);
    if (backend && backend.set_whole_page_language) backend.set_whole_page_language(wholePageLanguage);
    applyLanguage(LANG);
    if (currentPath && !viewIs("downloads") && !viewIs("trash")) { updateStatusBar(); updateDriveInfo(); }
  });
}
