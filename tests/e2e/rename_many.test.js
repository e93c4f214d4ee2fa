"use strict";
// F2 with several items selected: one name, numbered in the order shown, all or nothing, undone
// by Ctrl+Z.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

const names = (root) => fs.readdirSync(root).sort();

test("several items renamed at once: numbered in the order shown, each keeping its extension, undone together", async () => {
  const root = makeTree({ "b.txt": "b", "a.txt": "a", "c.md": "c", "sub/": {}, "keep.log": "k" });
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => backend.set_sort("name", "asc"));
    await go(page, winPath(root));
    await page.click(entry("sub"));
    for (const n of ["a.txt", "b.txt", "c.md"]) await page.click(entry(n), { modifiers: ["Control"] });
    await page.keyboard.press("F2");
    assert.strictEqual(await page.textContent("#rename-title"), "Rename 4 items");
    assert.strictEqual(await page.inputValue("#rename-input"), "sub", "the first item shown gives the name");
    await page.fill("#rename-input", "trip");
    await clearToasts(page);
    await page.keyboard.press("Enter");
    await page.waitForSelector("#rename-modal", { state: "hidden", timeout: 10000 });
    await settle(page);
    assert.deepStrictEqual(names(root), ["keep.log", "trip (1)", "trip (2).txt", "trip (3).txt", "trip (4).md"]);
    assert.strictEqual(fs.readFileSync(`${root}/trip (2).txt`, "utf8"), "a");
    assert.deepStrictEqual(await toasts(page), ["Renamed 4 items"]);
    // The set follows its items to their new names.
    assert.deepStrictEqual(await page.evaluate(() => [__oskeliTest.selectMode, __oskeliTest.selectedFiles.map(__oskeliTest.baseName).sort()]),
      [true, ["trip (1)", "trip (2).txt", "trip (3).txt", "trip (4).md"]]);

    await clearToasts(page);
    await page.keyboard.press("Control+z");
    await page.waitForFunction(() => document.querySelectorAll("#toast-container .toast").length > 0, null, { timeout: 10000 });
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Undone: rename of 4 items"]);
    assert.deepStrictEqual(names(root), ["a.txt", "b.txt", "c.md", "keep.log", "sub"]);
    assert.strictEqual(fs.readFileSync(`${root}/a.txt`, "utf8"), "a");
    // Ctrl+Y renames them all again.
    await clearToasts(page);
    await page.keyboard.press("Control+y");
    await page.waitForSelector("#toast-container .toast", { timeout: 10000 });
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Redone: rename of 4 items"]);
    assert.deepStrictEqual(names(root), ["keep.log", "trip (1)", "trip (2).txt", "trip (3).txt", "trip (4).md"]);
  } finally {
    await closePage(s);
  }
});

test("several items renamed at once: a taken or refused name renames none of them", async () => {
  const root = makeTree({ "a.txt": "a", "b.txt": "b", "x (2).txt": "taken" });
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => backend.set_sort("name", "asc"));
    await go(page, winPath(root));
    await page.click(entry("a.txt"));
    await page.click(entry("b.txt"), { modifiers: ["Control"] });
    await page.keyboard.press("F2");
    await page.fill("#rename-input", "x");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#rename-error:not([hidden])", { timeout: 10000 });
    assert.strictEqual(await page.textContent("#rename-error"), 'There is already an item named "x (2).txt" in this folder.');
    assert.strictEqual(await page.isVisible("#rename-modal"), true);
    assert.deepStrictEqual(names(root), ["a.txt", "b.txt", "x (2).txt"]);

    // A name a single rename refuses is refused here too, before anything is asked of the host.
    for (const [typed, toast] of [["a|b", 'A name cannot contain \\ / : * ? " < > |, be "." or "..", or end in a space or a dot'], ["   ", "Type a name first"]]) {
      await clearToasts(page);
      await page.fill("#rename-input", typed);
      await page.keyboard.press("Enter");
      await page.waitForSelector("#toast-container .toast", { timeout: 10000 });
      assert.deepStrictEqual(await toasts(page), [toast]);
      assert.strictEqual(await page.isVisible("#rename-modal"), true, typed);
      assert.deepStrictEqual(names(root), ["a.txt", "b.txt", "x (2).txt"], typed);
    }
    // Ctrl+Z has nothing of these to undo.
    await page.evaluate(() => __oskeliTest.closeRenameModal());
    await clearToasts(page);
    await page.keyboard.press("Control+z");
    await page.waitForSelector("#toast-container .toast", { timeout: 10000 });
    assert.deepStrictEqual(await toasts(page), ["Nothing to undo"]);
  } finally {
    await closePage(s);
  }
});
