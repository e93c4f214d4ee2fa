"use strict";
// The whole page in Persian (the setting "Every text in the language"): the document's labels,
// placeholders, menus, dialogs and status bar follow the language chosen in Settings and come
// back exactly when English is chosen again or the setting is turned off, which leaves only the
// main texts in Persian; a file name keeps its extension at its end in either direction of the page.
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, entry, rightClick, menuLabels } = require("./support/page");

test.after(closeBrowser);

async function chooseLanguage(page, code, { whole = true } = {}) {
  await page.click("#settings-btn");
  await page.click("#lang-btn");
  await page.click(`#lang-menu .dd-row[data-lang="${code}"]`);
  if (await page.isChecked("#set-whole-lang-check") !== whole) await page.click("#set-whole-lang-check-label");
  await page.keyboard.press("Escape");
  await page.waitForFunction((c) => document.documentElement.lang === c, code === "fa" && whole ? "fa" : "en");
}

const texts = (page) => page.evaluate(() => ({
  home: document.querySelector("#home-item .sb-label").textContent,
  section: document.querySelector(".sidebar-section").textContent,
  search: document.getElementById("search-box").placeholder,
  items: document.getElementById("sb-items").textContent,
  hidden: document.getElementById("show-hidden-check-label").textContent,
  settingsTitle: document.getElementById("settings-title").textContent,
  close: document.getElementById("wf-close").getAttribute("aria-label"),
}));

test("Persian reaches the sidebar, search box, menus, dialogs and status bar, and English comes back", async () => {
  const root = makeTree({ "a.txt": "a", "b.txt": "b", "Work/": {} });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.waitForSelector(entry("a.txt"));
    const english = await texts(page);
    assert.deepStrictEqual(english, {
      home: "Home", section: "Quick access", search: "Search…", items: "3 items", hidden: "Show hidden files",
      settingsTitle: "Settings", close: "Close",
    });
    await chooseLanguage(page, "fa");
    assert.deepStrictEqual(await texts(page), {
      home: "خانه", section: "دسترسی سریع", search: "جستجو…", items: "3 مورد", hidden: "نمایش فایل\u200cهای پنهان",
      settingsTitle: "تنظیمات", close: "بستن",
    });
    // The settings dialog reads from right to left.
    await page.click("#settings-btn");
    assert.strictEqual(await page.$eval("#settings-modal .modal-shell", (el) => getComputedStyle(el).direction), "rtl");
    await page.keyboard.press("Escape");
    // The item menu and the selection in the status bar.
    await page.click(entry("a.txt"));
    await page.waitForFunction(() => document.getElementById("sb-sel").textContent !== "");
    assert.match(await page.$eval("#sb-sel", (el) => el.textContent), /^1 انتخاب شده \(\u2066.+\u2069\)$/);
    await rightClick(page, entry("a.txt"));
    const labels = await menuLabels(page);
    for (const want of ["باز کردن", "کپی مسیر", "مشخصات"]) assert.ok(labels.includes(want), want + " in " + labels.join(", "));
    assert.ok(!labels.includes("Open") && !labels.includes("Copy as path"), labels.join(", "));
    await page.keyboard.press("Escape");
    // The downloads view too.
    await page.click("#downloads-btn");
    await page.waitForSelector("#file-list .dl-empty-title");
    assert.strictEqual(await page.$eval("#file-list .dl-empty-title", (e) => e.textContent), "هنوز دانلودی نیست");
    assert.strictEqual(await page.$eval("#sb-items", (e) => e.textContent), "0 دانلود");
    await page.waitForFunction(() => !__oskeliTest.toggleLock);
    await page.click("#downloads-btn");
    await page.waitForSelector(entry("a.txt"));
    await chooseLanguage(page, "en");
    assert.deepStrictEqual(await texts(page), english);
    // Without the setting only the main texts change: the sidebar and dialogs stay English.
    await chooseLanguage(page, "fa", { whole: false });
    assert.deepStrictEqual(await texts(page), english);
    assert.strictEqual(await page.$eval("#settings-btn", (el) => el.textContent), "تنظیمات");
  } finally {
    await closePage(s);
  }
});

test("a file name reads in the page's direction: the extension stays at its end", async () => {
  const root = makeTree({ "یادداشت.txt": "x", "notes.txt": "y" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.waitForSelector(entry("notes.txt"));
    // Where the extension and the rest of a name are drawn, from left to right.
    const sides = (name) => page.evaluate((name) => {
      const el = Array.from(document.querySelectorAll("#file-list .file-name")).find((e) => e.textContent === name);
      const text = el.firstChild, dot = name.lastIndexOf(".");
      const box = (from, to) => { const r = document.createRange(); r.setStart(text, from); r.setEnd(text, to); return r.getBoundingClientRect(); };
      const stem = box(0, dot), ext = box(dot + 1, name.length);
      return ext.left >= stem.right - 1 ? "ext-right" : ext.right <= stem.left + 1 ? "ext-left" : "overlap";
    }, name);
    assert.strictEqual(await sides("یادداشت.txt"), "ext-right", "English page: after the name, on the right");
    assert.strictEqual(await sides("notes.txt"), "ext-right");
    await chooseLanguage(page, "fa", { whole: false });
    assert.strictEqual(await sides("یادداشت.txt"), "ext-left", "Persian page: after the name, on the left");
    assert.strictEqual(await sides("notes.txt"), "ext-right", "a Latin name keeps its own order");
  } finally {
    await closePage(s);
  }
});
