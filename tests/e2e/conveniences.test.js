"use strict";
// Small conveniences: the shortcut list, counted toasts, the Recycle Bin's Empty entry, Open in
// Terminal without a terminal, and the program's --help.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { BIN, WINE, closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, openMenu, chooseMenu, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

// The README's key table as [keys, does] rows.
function readmeKeys() {
  const text = fs.readFileSync(path.join(__dirname, "..", "..", "README.md"), "utf8");
  const start = text.indexOf("| keys | does |");
  assert.ok(start >= 0, "the README has its key table");
  const rows = [];
  for (const line of text.slice(start).split("\n").slice(2)) {
    if (!line.startsWith("|")) break;
    rows.push(line.split("|").slice(1, -1).map((c) => c.trim()));
  }
  return rows;
}

test("the shortcut list opens on F1 and on ? and shows every key of the README's table", async () => {
  const root = makeTree({ "a.txt": "a" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    const want = readmeKeys();
    assert.ok(want.length >= 15, String(want.length));
    for (const key of ["F1", "?"]) {
      await page.click("#statusbar");
      await page.keyboard.press(key);
      await page.waitForSelector("#shortcuts-modal", { state: "visible", timeout: 10000 });
      const shown = await page.$$eval("#shortcuts-body .shortcut-row",
        (els) => els.map((r) => [r.querySelector(".k").textContent, r.querySelector(".v").textContent]));
      assert.deepStrictEqual(shown, want, key);
      await page.keyboard.press("Escape");
      await page.waitForSelector("#shortcuts-modal", { state: "hidden", timeout: 10000 });
    }
    // Typing "?" in the search box types it.
    await page.click("#search-box");
    await page.keyboard.press("?");
    assert.strictEqual(await page.isVisible("#shortcuts-modal"), false);
  } finally {
    await closePage(s);
  }
});

test("toasts count in words that fit the number and never stand more than two at once", async () => {
  const root = makeTree({ "a.txt": "a", "b.txt": "b", "c.txt": "c" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.click(entry("a.txt"));
    await clearToasts(page);
    await page.keyboard.press("Control+c");
    assert.deepStrictEqual(await toasts(page), ["Copied 1 item"]);
    await page.keyboard.press("Control+a");
    await page.keyboard.press("Control+x");
    assert.deepStrictEqual(await toasts(page), ["Copied 1 item", "Cut 3 items"]);
    await page.evaluate(() => __oskeliTest.showToast("Undo restored 1 of 2 item(s)"));
    assert.deepStrictEqual(await toasts(page), ["Cut 3 items", "Undo restored 1 of 2 items"]);
    await page.evaluate(() => __oskeliTest.showToast("Pasted 0 item(s)"));
    assert.deepStrictEqual(await toasts(page), ["Undo restored 1 of 2 items", "Pasted 0 items"]);
  } finally {
    await closePage(s);
  }
});

test("Empty Recycle Bin is offered only when the bin holds something", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "old.txt": "o" });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    const emptyEntry = async () => {
      await page.click("#statusbar");
      await rightClick(page, "#recycle-bin-item");
      await page.waitForSelector("#context-menu.visible", { timeout: 10000 });
      return page.$eval("#context-menu .ctx-item:text-is('Empty Recycle Bin')", (el) => el.getAttribute("aria-disabled") === "true");
    };
    const ownItems = () => page.evaluate(() => backend.list_recycle_bin().then((l) => __oskeliTest.readTrashItems(l).length));
    // Only the test's own home trash is checked: other volumes' trashes may hold items.
    if ((await ownItems()) === 0) {
      assert.strictEqual(await emptyEntry(), true, "disabled on an empty bin");
      await page.click("#context-menu .ctx-item:text-is('Empty Recycle Bin')");
      assert.strictEqual(await page.isVisible("#delete-confirm-modal"), false, "a disabled entry does nothing");
      await page.click("#recycle-bin-item");
      await page.waitForSelector("#trash-view", { state: "visible", timeout: 10000 });
      assert.strictEqual(await page.isDisabled("#trash-empty-btn"), true);
      await go(page, winPath(root));
    }
    await page.click(entry("old.txt"));
    await page.keyboard.press("Delete");
    await page.click("#delete-confirm-btn");
    await settle(page);
    assert.strictEqual(await emptyEntry(), false, "enabled once something was deleted");
    await chooseMenu(page, "Empty Recycle Bin");
    await page.waitForSelector("#delete-confirm-modal", { state: "visible", timeout: 10000 });
    await page.click("[data-close='delete']");
    await page.click("#recycle-bin-item");
    await page.waitForSelector("#trash-view .trash-row", { timeout: 10000 });
    assert.strictEqual(await page.isDisabled("#trash-empty-btn"), false);
  } finally {
    await closePage(s);
  }
});

test("Open in Terminal says so when no terminal program is found", { skip: WINE && "Windows always has cmd.exe" }, async () => {
  const root = makeTree({ "a.txt": "a" });
  const s = await openApp({ env: { PATH: makeTempDir("oskeli-nobin-") } });
  try {
    const { page } = s;
    await go(page, winPath(root));
    await clearToasts(page);
    await openMenu(page, "#file-list");
    await chooseMenu(page, "Open in Terminal");
    await page.waitForSelector("#toast-container .toast", { timeout: 10000 });
    assert.deepStrictEqual(await toasts(page), ["No terminal program was found to open this folder in"]);
  } finally {
    await closePage(s);
  }
});

test("--help prints the options and ends without opening anything", { skip: WINE && "the GUI program's console is the Windows build's" }, () => {
  for (const flag of ["--help", "-h"]) {
    const r = spawnSync(BIN, [flag], { encoding: "utf8", timeout: 20000, env: Object.assign({}, process.env, { DISPLAY: "" }) });
    assert.strictEqual(r.status, 0, flag + ": " + r.stderr);
    assert.match(r.stdout, /^Usage: oskeli-file-explorer /, flag);
    for (const option of ["--serve", "--serve=PORT", "--end-with-page", "--help"]) assert.ok(r.stdout.includes(option), option);
    assert.doesNotMatch(r.stdout, /http:\/\/127\.0\.0\.1/, "no page is served");
  }
});
