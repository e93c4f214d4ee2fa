"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { openPage, closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { openApp, settle, contrast } = require("./support/page");

test.after(closeBrowser);

// Records, in order, every host call the page makes, every signal it subscribes and every
// signal it receives, by wrapping the bridge object as the bridge script installs it.
function recordBridge() {
  window.__trace = [];
  let wrapped;
  Object.defineProperty(window, "backend", {
    configurable: true,
    get() { return wrapped; },
    set(b) {
      for (const k of Object.keys(b)) {
        if (typeof b[k] === "function") {
          const f = b[k];
          b[k] = function () { window.__trace.push("call " + k); return f.apply(this, arguments); };
        } else if (b[k] && typeof b[k].connect === "function") {
          const c = b[k].connect;
          b[k].connect = function (h) {
            window.__trace.push("connect " + k);
            return c.call(this, function () { window.__trace.push("signal " + k); return h.apply(this, arguments); });
          };
        }
      }
      wrapped = b;
    },
  });
}

const SIGNAL_ORDER = ["download_progress", "download_complete", "theme_changed", "language_changed",
  "view_mode_changed", "show_hidden_changed", "quick_access_changed", "search_results", "archive_done",
  "init_finished", "frequent_file_updated", "directory_listing", "dl_directory_listing",
  "downloads_list_updated", "error_toast", "folder_changed", "file_job_progress", "file_job_done",
  "properties_ready", "files_dropped", "folder_listed", "video_thumbnail_ready", "thumbnail_ready",
  "contents_results", "downloads_offered"];

test("start-up runs the handshake in order; without a host the fallback shows the page", async () => {
  const s = await openPage({ args: [] });
  try {
    await s.page.addInitScript(recordBridge);
    await s.page.reload();
    await s.page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; });
    await s.page.evaluate(() => backend.get_version());
    const trace = await s.page.evaluate(() => window.__trace);
    const connects = trace.filter((x) => x.startsWith("connect ")).map((x) => x.slice(8));
    assert.deepStrictEqual(connects, SIGNAL_ORDER);
    const key = ["call get_version", "connect download_progress", "call initialize", "signal theme_changed",
      "signal language_changed", "signal view_mode_changed", "signal show_hidden_changed",
      "signal quick_access_changed", "signal init_finished", "call get_config", "call get_drives",
      "call list_directory", "signal directory_listing"];
    let at = -1;
    for (const step of key) {
      const i = trace.indexOf(step, at + 1);
      assert.ok(i > at, `${step} after position ${at} in ${trace.join(", ")}`);
      at = i;
    }
    const shown = await s.page.evaluate(() => ({
      version: document.getElementById("app-version").textContent,
      about: document.getElementById("about-version").textContent,
      overlay: document.getElementById("loading-overlay").style.display,
      path: __oskeliTest.currentPath,
    }));
    assert.deepStrictEqual(shown, { version: "v2.0.0", about: "v2.0.0", overlay: "none", path: "C:\\" });

    // No host object at all: the page keeps looking, and after 6 s shows itself with a toast.
    await s.page.addInitScript(() => {
      Object.defineProperty(window, "backend", { configurable: true, get() { return undefined; }, set() {} });
    });
    // The page's timers run on a paused clock that only the test moves: a busy machine cannot
    // stretch or shrink the 6 s.
    const start = Date.now();
    await s.page.clock.install({ time: start });
    await s.page.clock.pauseAt(start + 1000);
    await s.page.reload();
    await s.page.waitForSelector("#loading-overlay", { state: "visible" });
    await s.page.clock.runFor(5999);
    assert.strictEqual(await s.page.isVisible("#loading-overlay"), true);
    assert.strictEqual(await s.page.isVisible("#app"), false);
    await s.page.clock.runFor(1);
    await s.page.waitForSelector("#app", { state: "visible", timeout: 5000 });
    assert.strictEqual(await s.page.textContent("#toast-container .toast"),
      "Backend connection timed out \u2013 some features may not work.");
    assert.strictEqual(await s.page.isVisible("#loading-overlay"), false);
  } finally {
    await closePage(s);
  }
});

const THEME_COLOURS = {
  oskeli: ["#120406", "#1c0708", "rgba(28,9,11,0.86)", "rgba(40,12,14,0.94)", "rgba(255,255,255,0.09)", "#ffe9ea", "#e79aa0", "#e10a17", "#ff3b46", "#ff5f6d", "#47d18c"],
  dark: ["#0f1218", "#151a23", "rgba(21,26,35,0.90)", "rgba(26,32,44,0.96)", "rgba(255,255,255,0.08)", "#edf2ff", "#9aa7bd", "#6d7cff", "#8d9bff", "#ff5f6d", "#47d18c"],
  light: ["#eef2fb", "#f7f9ff", "rgba(255,255,255,0.90)", "rgba(255,255,255,0.97)", "rgba(17,24,39,0.08)", "#101828", "#667085", "#5663ff", "#7380ff", "#e75b66", "#22c55e"],
  purple: ["#1e132b", "#261a35", "rgba(30,19,43,0.92)", "rgba(38,26,53,0.96)", "rgba(255,255,255,0.08)", "#f0e6ff", "#c4b5fd", "#b57cec", "#c9a4f5", "#ff6b8b", "#5cd89b"],
  pink: ["#2b1321", "#351a2a", "rgba(43,19,33,0.92)", "rgba(53,26,42,0.96)", "rgba(255,255,255,0.08)", "#ffe0f0", "#f9a8d4", "#ff7eb3", "#ff9bc9", "#ff5c77", "#5fd9a0"],
  black: ["#000", "#0a0a0a", "rgba(0,0,0,0.94)", "rgba(20,20,20,0.97)", "rgba(255,255,255,0.12)", "#e5e7eb", "#9ca3af", "#9ca3af", "#d1d5db", "#f87171", "#4ade80"],
  claude: ["#1c110a", "#2a1a10", "rgba(26,17,10,0.92)", "rgba(40,26,16,0.96)", "rgba(255,255,255,0.1)", "#f5e6d3", "#d4a373", "#d65a00", "#f07b3f", "#f87171", "#4ade80"],
  ocean: ["#0a1f2e", "#0f2b3d", "rgba(10,31,46,0.93)", "rgba(15,43,61,0.96)", "rgba(255,255,255,0.1)", "#d9f0ff", "#7dd3fc", "#38bdf8", "#7dd3fc", "#fb7185", "#2dd4bf"],
  forest: ["#0f1f12", "#162c1a", "rgba(15,31,18,0.93)", "rgba(22,44,26,0.96)", "rgba(255,255,255,0.08)", "#d8f3dc", "#86efac", "#4ade80", "#86efac", "#f87171", "#22c55e"],
};
const VARS = ["--bg", "--bg-2", "--panel", "--panel-2", "--border", "--text", "--muted", "--primary", "--primary-2", "--danger", "--success"];

test("themes: exact colours, menu choice persists across a restart, light fields, caption glyphs", async () => {
  const home = makeTempDir("oskeli-home-");
  const s = await openApp({ home });
  try {
    const { page } = s;
    const got = await page.evaluate((vars) => {
      // A theme variable as the computed colour of an element that uses it.
      const colourOf = (v) => {
        const probe = document.createElement("div");
        probe.style.color = "var(" + v + ")";
        document.body.appendChild(probe);
        const c = getComputedStyle(probe).color;
        probe.remove();
        return c;
      };
      const out = {};
      for (const id of __oskeliTest.THEMES) {
        __oskeliTest.applyTheme(id);
        const cs = getComputedStyle(document.body);
        out[id] = {
          vars: vars.map((v) => cs.getPropertyValue(v).trim().replace(/\s+/g, "")),
          field: getComputedStyle(document.getElementById("search-box")).backgroundColor,
          glyphs: ["wf-min", "wf-max", "wf-close"].map((id) => getComputedStyle(document.getElementById(id)).color),
          text: colourOf("--text"),
          bg: colourOf("--bg"),
          html: document.documentElement.getAttribute("data-theme"),
        };
      }
      return out;
    }, VARS);
    for (const [id, colours] of Object.entries(THEME_COLOURS)) {
      assert.deepStrictEqual(got[id].vars, colours.map((c) => c.replace(/\s+/g, "")), id);
      // The caption glyphs take the theme's text colour and stand out from the page behind them.
      assert.deepStrictEqual(got[id].glyphs, [got[id].text, got[id].text, got[id].text], id);
      assert.ok(contrast(got[id].glyphs[0], got[id].bg) >= 3, `${id}: glyphs ${got[id].glyphs[0]} on ${got[id].bg}`);
      assert.strictEqual(got[id].html, id);
      assert.strictEqual(got[id].field, id === "light" ? "rgba(255, 255, 255, 0.85)" : "rgba(255, 255, 255, 0.06)", id);
    }
    await page.evaluate(() => __oskeliTest.applyTheme("oskeli"));

    await page.click("#settings-btn");
    await page.click("#theme-btn");
    await page.click('#theme-menu .theme-menu-item:has-text("Ocean")');
    assert.strictEqual(await page.isVisible("#theme-menu"), false);
    assert.strictEqual(await page.getAttribute("body", "data-theme"), "ocean");
    assert.match(await page.textContent("#theme-btn"), /Ocean/);
    await page.evaluate(() => backend.get_version());
  } finally {
    await closePage(s);
  }
  const again = await openApp({ home });
  try {
    assert.strictEqual(await again.page.getAttribute("html", "data-theme"), "ocean");
    assert.strictEqual(await again.page.getAttribute("body", "data-theme"), "ocean");
  } finally {
    await closePage(again);
  }
});

const PERSIAN = {
  "status-text": "آماده برای کاوش و دانلود",
  "downloads-btn": "دانلودها",
  "settings-btn": "تنظیمات",
  "hero-title": "فایل پرتکرار",
  "rename-btn": "تغییر نام",
  "cancel-select-btn": "لغو",
  "copy-btn": "کپی",
  "cut-btn": "برش",
  "paste-btn": "جایگذاری",
  "more-btn": "بیشتر ▾",
  "add-download-btn": "افزودن دانلود",
  "trash-restore-btn": "بازیابی",
  "trash-delete-btn": "حذف دائمی",
  "trash-empty-btn": "خالی کردن سطل بازیافت",
  "trash-col-name": "نام",
  "trash-col-origin": "محل اصلی",
  "trash-col-date": "تاریخ حذف",
  "trash-col-size": "اندازه",
  "search-scope-folder": "این پوشه",
  "search-scope-everywhere": "همه‌جا",
  "search-contents": "محتوا",
  "set-index-title": "جست‌وجو در همه‌جا",
  "set-index-drives-text": "فهرست کردن درایوهای دیگر",
};

test("Persian flips the direction and changes exactly the listed texts", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    const texts = () => page.evaluate(() => {
      const out = {};
      document.querySelectorAll("#app [id], .custom-modal-overlay [id], #more-menu [id]").forEach((el) => {
        if (el.children.length === 0) out[el.id] = el.textContent;
      });
      return out;
    });
    // Opening the settings fills its status lines; the snapshot is taken after that.
    await page.click("#settings-btn");
    await settle(page);
    const before = await texts();
    await page.click("#lang-btn");
    await page.click('#lang-menu .dd-row:has-text("Persian")');
    assert.strictEqual(await page.getAttribute("html", "dir"), "rtl");
    assert.strictEqual(await page.textContent("#lang-btn"), "Persian (فارسی) ▾");
    const after = await texts();
    const changed = Object.keys(after).filter((id) => after[id] !== before[id] && id !== "lang-btn");
    assert.deepStrictEqual(changed.sort(), Object.keys(PERSIAN).sort());
    for (const [id, text] of Object.entries(PERSIAN)) assert.strictEqual(after[id], text, id);
    // The three compound words keep their zero-width non-joiner.
    const zwnj = await page.evaluate(() => [__oskeliTest.t("refresh"), __oskeliTest.t("sortApplied"), __oskeliTest.t("largeText")]);
    assert.deepStrictEqual(zwnj, ["تازه\u200cسازی", "مرتب\u200cسازی اعمال شد", "فایل برای پیش\u200cنمایش بیش از حد بزرگ است"]);
    // Unknown codes and keys fall back to English and to the key.
    const fallback = await page.evaluate(() => {
      __oskeliTest.applyLanguage("xx");
      return [document.documentElement.dir, __oskeliTest.t("heroTitle"), __oskeliTest.t("noSuchKey")];
    });
    assert.deepStrictEqual(fallback, ["ltr", "Frequent File", "noSuchKey"]);
  } finally {
    await closePage(s);
  }
});

test("shared helpers: fmtBytes, escapeHtml, kind tests, positionDropdown", async () => {
  const s = await openApp();
  try {
    const r = await s.page.evaluate(() => {
      const bytes = [undefined, null, 0, 1023, 1024, 1536, 1024 * 1024 - 1, 1024 * 1024, 5 * 1024 ** 4, 3 * 1024 ** 5].map(__oskeliTest.fmtBytes);
      const kinds = ["a.JPG", "C:\\x\\clip.mkv", "a.mp4.txt", "song.Opus", "README", "x.readme", "noext"].map(
        (n) => [__oskeliTest.isImage(n), __oskeliTest.isVideo(n), __oskeliTest.isAudio(n), __oskeliTest.isText(n)].map(Number).join(""));
      const esc = __oskeliTest.escapeHtml('<a href="x">&</a>');
      // A dropdown near the bottom opens above its button; a wide one is shifted left.
      const btn = document.createElement("button");
      btn.style.cssText = "position:fixed;left:" + (innerWidth - 50) + "px;top:" + (innerHeight - 40) + "px;width:40px;height:30px";
      document.body.appendChild(btn);
      const menu = document.getElementById("drive-menu");
      menu.classList.add("open");
      menu.style.width = "300px";
      __oskeliTest.positionDropdown(btn, menu, false);
      const top = parseFloat(menu.style.top), left = parseFloat(menu.style.left);
      const place = [top + menu.offsetHeight <= btn.getBoundingClientRect().top, Math.round(innerWidth - left - menu.offsetWidth)];
      menu.classList.remove("open");
      menu.style.width = "";
      btn.remove();
      return { bytes, kinds, esc, place };
    });
    assert.deepStrictEqual(r.bytes, ["-", "-", "0 B", "1023 B", "1.0 KB", "1.5 KB", "1024.0 KB", "1.0 MB", "5.0 TB", "3072.0 TB"]);
    assert.deepStrictEqual(r.kinds, ["1000", "0100", "0001", "0010", "0000", "0001", "0000"]);
    assert.strictEqual(r.esc, '&lt;a href="x"&gt;&amp;&lt;/a&gt;');
    assert.deepStrictEqual(r.place, [true, 8]);
  } finally {
    await closePage(s);
  }
});
