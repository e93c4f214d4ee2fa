"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry } = require("./support/page");

test.after(closeBrowser);

// Waits until the entries the page holds include (or lack) `name`.
function untilListed(page, name, present = true) {
  return page.waitForFunction(([n, want]) => lastEntries.some((e) => e.name === n) === want, [name, present],
    { timeout: 10000 });
}

test("live folder: files created and removed by another program show by themselves", async () => {
  const files = {};
  for (let i = 0; i < 300; i++) files["f" + String(i).padStart(3, "0") + ".txt"] = "x";
  const root = makeTree(files);
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    await go(page, winPath(root));
    assert.strictEqual(await page.textContent("#sb-items"), "300 items");
    await page.click(entry("f000.txt"));
    await page.evaluate(() => { document.getElementById("file-list").scrollTop = 900; });
    const before = await page.evaluate(() => [__oskeliTest.selectedFilePath, document.getElementById("file-list").scrollTop]);
    assert.ok(before[1] > 0, "the list scrolls");

    // Newest first, so the new entry comes before every other one.
    fs.writeFileSync(path.join(root, "a-new.txt"), "hello");
    await untilListed(page, "a-new.txt");
    assert.strictEqual(await page.textContent("#sb-items"), "301 items");
    assert.strictEqual(await page.evaluate(() => lastEntries[0].name), "a-new.txt");
    assert.deepStrictEqual(await page.evaluate(() => [__oskeliTest.selectedFilePath, document.getElementById("file-list").scrollTop]),
      before, "selection and scroll position are kept");
    // A Shift range still starts at the entry clicked before the change.
    await page.evaluate(() => { document.getElementById("file-list").scrollTop = 0; });
    await page.click(entry("f002.txt"), { modifiers: ["Shift"] });
    assert.deepStrictEqual(await page.evaluate(() => __oskeliTest.selectedFiles.map((p) => p.split("\\").pop()).sort()),
      ["f000.txt", "f001.txt", "f002.txt"]);
    await page.keyboard.press("Escape");

    fs.unlinkSync(path.join(root, "f001.txt"));
    await untilListed(page, "f001.txt", false);
    assert.strictEqual(await page.textContent("#sb-items"), "300 items");
  } finally {
    await closePage(s);
  }
});

test("live folder: an open rename dialog survives a change, and other folders are not watched", async () => {
  const root = makeTree({ "a.txt": "a", "sub/": { "inner.txt": "i" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.click(entry("a.txt"));
    await page.click("#rename-btn");
    await page.fill("#rename-input", "renamed");
    fs.writeFileSync(path.join(root, "b.txt"), "b");
    await untilListed(page, "b.txt");
    assert.strictEqual(await page.evaluate(() => document.getElementById("rename-modal").style.display), "flex");
    assert.strictEqual(await page.inputValue("#rename-input"), "renamed");
    await page.click("#rename-submit-btn");
    await untilListed(page, "renamed.txt");
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["b.txt", "renamed.txt", "sub"]);

    // After opening the sub-folder, its changes show, and the folder left behind is not listed.
    await go(page, winPath(path.join(root, "sub")));
    fs.writeFileSync(path.join(root, "c.txt"), "c");
    fs.writeFileSync(path.join(root, "sub", "new.txt"), "n");
    await untilListed(page, "new.txt");
    assert.deepStrictEqual(await page.evaluate(() => lastEntries.map((e) => e.name).sort()), ["inner.txt", "new.txt"]);
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(path.join(root, "sub")));
  } finally {
    await closePage(s);
  }
});

test("live folder: changes are listed off the host's UI thread, and such a listing lands only in its own folder", async () => {
  const root = makeTree({ "here/": { "a.txt": "a" }, "there/": { "b.txt": "b", "c.txt": "c" } });
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => {
      window.__calls = [];
      window.__listed = [];
      const relist = backend.relist_directory, list = backend.list_directory;
      backend.relist_directory = function (p) { window.__calls.push("relist"); return relist.apply(this, arguments); };
      backend.list_directory = function (p) { window.__calls.push("list"); return list.apply(this, arguments); };
      backend.folder_listed.connect((text) => window.__listed.push(JSON.parse(text).folder));
    });
    await go(page, winPath(path.join(root, "here")));
    await page.evaluate(() => { window.__calls = []; });
    fs.writeFileSync(path.join(root, "here", "new.txt"), "n");
    await untilListed(page, "new.txt");
    assert.deepStrictEqual(await page.evaluate(() => window.__calls), ["relist"]);

    // A listing of a folder that is not shown (asked for before the page moved on) is left alone.
    const other = winPath(path.join(root, "there"));
    await page.evaluate((p) => backend.relist_directory(p), other);
    await page.waitForFunction((p) => window.__listed.includes(p), other, { timeout: 10000 });
    await settle(page);
    assert.deepStrictEqual(await page.evaluate(() => lastEntries.map((e) => e.name).sort()), ["a.txt", "new.txt"]);
  } finally {
    await closePage(s);
  }
});
