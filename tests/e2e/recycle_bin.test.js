"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);


// The row of the item deleted from `original` (a native path): other trashes of this machine may
// hold items of the same name, which the test must never touch.
async function rowOf(page, original) {
  const index = await page.evaluate((p) => __oskeliTest.trashItems.findIndex((i) => i.original_path === p), winPath(original));
  assert.ok(index >= 0, "listed: " + original);
  return `#trash-rows .trash-row[data-index="${index}"]`;
}

// The rows of items deleted from `root` (the view also shows trashes of this machine's volumes).
async function rowsFrom(page, root) {
  return page.$$eval("#trash-rows .trash-row", (els, origin) => els
    .filter((r) => r.querySelector(".tcol-origin").textContent === origin)
    .map((r) => Array.from(r.querySelectorAll(".tcell")).map((c) => c.textContent)), winPath(root));
}

test("recycle bin view: lists deleted items, restores one through the conflict question, deletes one for good", async () => {
  const home = makeTempDir("oskeli-home-");
  const trash = path.join(home, ".local/share/Trash");
  const root = makeTree({ "letter.txt": "dear reader", "old.log": "0123456789", "keep.txt": "k" });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.click(entry("letter.txt"), { modifiers: ["Control"] });
    await page.click(entry("old.log"), { modifiers: ["Control"] });
    await page.keyboard.press("Delete");
    await page.click("#delete-confirm-btn");
    await settle(page);
    assert.deepStrictEqual(fs.readdirSync(path.join(trash, "files")).sort(), ["letter.txt", "old.log"]);

    await page.click("#recycle-bin-item");
    await page.waitForSelector("#trash-view .trash-row", { timeout: 10000 });
    assert.strictEqual(await page.isVisible("#file-list"), false);
    const rows = await rowsFrom(page, root);
    // Name (after its icon), original location, date deleted, size.
    assert.deepStrictEqual(rows.map((r) => [r[0].slice(-10).replace(/^\W+/, ""), r[1], r[3]]).sort(),
      [["letter.txt", winPath(root), "11 B"], ["old.log", winPath(root), "10 B"]]);
    for (const r of rows) assert.match(r[2], /^\d{4}\/\d\d\/\d\d \d\d:\d\d$/, "date deleted");

    // Restore: the file is back with its contents and its trash info is gone. Its name was taken
    // meanwhile, so the conflict question comes first; "Keep both" brings it back beside the new one.
    fs.writeFileSync(path.join(root, "letter.txt"), "newer");
    await page.click(await rowOf(page, path.join(root, "letter.txt")));
    await clearToasts(page);
    await page.click("#trash-restore-btn");
    await page.waitForSelector("#paste-conflict-modal", { state: "visible", timeout: 10000 });
    await page.click("#paste-conflict-keep");
    await page.waitForFunction((p) => !__oskeliTest.trashItems.some((i) => i.original_path === p), winPath(path.join(root, "letter.txt")), { timeout: 10000 });
    assert.strictEqual(fs.readFileSync(path.join(root, "letter (2).txt"), "utf8"), "dear reader");
    assert.strictEqual(fs.readFileSync(path.join(root, "letter.txt"), "utf8"), "newer");
    assert.deepStrictEqual(fs.readdirSync(path.join(trash, "info")), ["old.log.trashinfo"]);
    assert.deepStrictEqual(await toasts(page), ["Restored 1 item"]);

    // Delete permanently, after the confirmation.
    await page.click(await rowOf(page, path.join(root, "old.log")));
    await page.click("#trash-delete-btn");
    assert.strictEqual(await page.textContent("#delete-confirm-text"), 'Permanently delete "old.log"? This cannot be undone.');
    await clearToasts(page);
    await page.click("#delete-confirm-btn");
    await page.waitForFunction((p) => !__oskeliTest.trashItems.some((i) => i.original_path === p), winPath(path.join(root, "old.log")), { timeout: 10000 });
    assert.deepStrictEqual(fs.readdirSync(path.join(trash, "files")), []);
    assert.deepStrictEqual(fs.readdirSync(path.join(trash, "info")), []);
    assert.deepStrictEqual(await toasts(page), ["Deleted 1 item"]);
    assert.deepStrictEqual(await rowsFrom(page, root), []);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["keep.txt", "letter (2).txt", "letter.txt"]);

    // Back leaves the view for the folder, which shows the restored file.
    await page.click("#back-btn");
    await settle(page);
    assert.strictEqual(await page.isVisible("#trash-view"), false);
    assert.deepStrictEqual(await page.evaluate(() => lastEntries.map((e) => e.name).sort()), ["keep.txt", "letter (2).txt", "letter.txt"]);
  } finally {
    await closePage(s);
  }
});

test("recycle bin item: without the host's view it hands the Recycle Bin to the system", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    // A host without list_recycle_bin (the Windows shell has a window of its own).
    await page.evaluate(() => {
      window.__opened = [];
      window.b_list_recycle_bin = undefined;
      window.b_shell_open = (target) => { window.__opened.push(target); return Promise.resolve(null); };
    });
    await page.click("#recycle-bin-item");
    await page.waitForFunction(() => window.__opened.length === 1, null, { timeout: 10000 });
    assert.deepStrictEqual(await page.evaluate(() => [window.__opened, __oskeliTest.isTrashView]), [["shell:RecycleBinFolder"], false]);
    assert.strictEqual(await page.isVisible("#file-list"), true);
  } finally {
    await closePage(s);
  }
});

// Puts `name` into the home trash of `home` as another program would: the item under files/,
// its description under info/.
function trashFromOutside(home, name, original) {
  const trash = path.join(home, ".local/share/Trash");
  fs.mkdirSync(path.join(trash, "info"), { recursive: true });
  fs.writeFileSync(path.join(trash, "info", name + ".trashinfo"),
    "[Trash Info]\nPath=" + original + "\nDeletionDate=2026-12-30T10:20:30\n");
  fs.mkdirSync(path.join(trash, "files"), { recursive: true });
  fs.writeFileSync(path.join(trash, "files", name), "from outside");
}

test("recycle bin view lists again by itself: items trashed on disk and deleted from the app", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "here.txt": "h" });
  trashFromOutside(home, "first.txt", path.join(root, "first.txt"));
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.click("#recycle-bin-item");
    await page.waitForFunction((p) => __oskeliTest.trashItems.some((i) => i.original_path === p), winPath(path.join(root, "first.txt")), { timeout: 10000 });

    trashFromOutside(home, "second.txt", path.join(root, "second.txt"));
    await page.waitForFunction((p) => __oskeliTest.trashItems.some((i) => i.original_path === p), winPath(path.join(root, "second.txt")), { timeout: 10000 });
    assert.deepStrictEqual((await rowsFrom(page, root)).map((r) => r[0].replace(/^\W+/, "")).sort(), ["first.txt", "second.txt"]);

    // A delete job of the app ending while the view is shown (started from the folder before).
    await page.evaluate((p) => __oskeliTest.startDeleteJob([p], false, function () { __oskeliTest.refresh(); }), winPath(path.join(root, "here.txt")));
    await page.waitForFunction((p) => __oskeliTest.trashItems.some((i) => i.original_path === p), winPath(path.join(root, "here.txt")), { timeout: 10000 });
    assert.strictEqual(await page.isVisible("#trash-view"), true);

    // Back in the folder, the folder is watched again.
    await page.click("#back-btn");
    await settle(page);
    fs.writeFileSync(path.join(root, "new.txt"), "n");
    await page.waitForFunction(() => lastEntries.some((e) => e.name === "new.txt"), null, { timeout: 10000 });
  } finally {
    await closePage(s);
  }
});

test("recycle bin view speaks Persian with the rest of the page", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({});
  trashFromOutside(home, "a.txt", path.join(root, "a.txt"));
  trashFromOutside(home, "b.txt", path.join(root, "b.txt"));
  const s = await openApp({ home });
  try {
    const { page } = s;
    await page.click("#recycle-bin-item");
    await page.waitForSelector("#trash-view .trash-row", { timeout: 10000 });
    await page.evaluate(() => __oskeliTest.onLanguageChanged("fa"));
    // The view's own words: none left in Latin letters (item names and paths are the items').
    const words = await page.evaluate(() => ["#breadcrumb", ".trash-toolbar", ".trash-header"]
      .map((sel) => document.querySelector(sel).textContent).join(" "));
    assert.doesNotMatch(words, /[A-Za-z]/, words);
    assert.strictEqual(await page.textContent("#trash-restore-btn"), "بازیابی");
    assert.strictEqual(await page.textContent("#trash-delete-btn"), "حذف دائمی");
    assert.strictEqual(await page.textContent("#trash-col-origin"), "محل اصلی");
    assert.match(await page.textContent("#trash-summary"), /^سطل بازیافت • \d+ مورد$/);

    const a = await rowOf(page, path.join(root, "a.txt"));
    await page.click(a);
    assert.strictEqual(await page.textContent("#sb-sel"), "1 مورد انتخاب شده");
    await page.click(a, { button: "right" });
    assert.deepStrictEqual(await page.$$eval("#context-menu .ctx-item", (els) => els.map((e) => e.textContent.trim())),
      ["بازیابی", "حذف دائمی"]);
    await page.keyboard.press("Escape");
    await page.click("#trash-delete-btn");
    assert.strictEqual(await page.textContent("#delete-confirm-text"), "«a.txt» برای همیشه حذف شود؟ این کار برگشت\u200cپذیر نیست.");
    await page.click("#delete-confirm-modal [data-close=\"delete\"]");

    // Back to English: the view follows.
    await page.evaluate(() => __oskeliTest.onLanguageChanged("en"));
    assert.strictEqual(await page.textContent("#trash-restore-btn"), "Restore");
    assert.match(await page.textContent("#trash-summary"), /^Recycle Bin • \d+ items$/);
  } finally {
    await closePage(s);
  }
});

test("recycle bin entry naming no place it may go back to: shown with an unknown location, restore refused", async () => {
  const home = makeTempDir("oskeli-home-");
  // Relative to the folder holding the home trash, climbing out of it: planted by another program.
  trashFromOutside(home, "planted.desktop", "../../.config/autostart/planted.desktop");
  const s = await openApp({ home });
  try {
    const { page } = s;
    await page.click("#recycle-bin-item");
    await page.waitForFunction(() => __oskeliTest.trashItems.some((i) => i.name === "planted.desktop"), null, { timeout: 10000 });
    const index = await page.evaluate(() => __oskeliTest.trashItems.findIndex((i) => i.name === "planted.desktop"));
    const row = `#trash-rows .trash-row[data-index="${index}"]`;
    assert.strictEqual(await page.evaluate(() => __oskeliTest.trashItems.find((i) => i.name === "planted.desktop").original_path), "");
    assert.strictEqual(await page.textContent(row + " .tcol-origin"), "Unknown location");
    await page.evaluate(() => __oskeliTest.onLanguageChanged("fa"));
    assert.strictEqual(await page.textContent(row + " .tcol-origin"), "محل نامعلوم");
    await page.evaluate(() => __oskeliTest.onLanguageChanged("en"));

    await page.click(row);
    await clearToasts(page);
    await page.click("#trash-restore-btn");
    await page.waitForFunction(() => document.querySelectorAll("#toast-container .toast").length > 0, null, { timeout: 10000 });
    assert.deepStrictEqual(await toasts(page), ["Could not restore planted.desktop: the place it was deleted from is unknown"]);
    assert.strictEqual(fs.existsSync(path.join(home, ".config/autostart/planted.desktop")), false);
    assert.strictEqual(fs.existsSync(path.join(home, ".local/share/.config")), false);
    assert.strictEqual(fs.readFileSync(path.join(home, ".local/share/Trash/files/planted.desktop"), "utf8"), "from outside");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.trashItems.some((i) => i.name === "planted.desktop")), true);
  } finally {
    await closePage(s);
  }
});
