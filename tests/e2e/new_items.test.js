"use strict";
// New folders and files and pasted items are selected and scrolled into view; a new folder is
// offered a free "New folder" name; hidden items are drawn dimmed.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry } = require("./support/page");

test.after(closeBrowser);

function manyFiles(n) {
  const tree = {};
  for (let i = 0; i < n; i++) tree["f" + String(i).padStart(3, "0") + ".txt"] = "x";
  return tree;
}

// Whether the entry is drawn wholly inside the list's visible part.
function inView(page, name) {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    if (!el) return false;
    const r = el.getBoundingClientRect(), box = document.getElementById("file-list").getBoundingClientRect();
    return r.top >= box.top - 1 && r.bottom <= box.bottom + 1;
  }, entry(name));
}

const scrollList = (page, where) => page.evaluate((w) => {
  const l = document.getElementById("file-list");
  l.scrollTop = w === "end" ? l.scrollHeight : 0;
  l.dispatchEvent(new Event("scroll"));
}, where);

test("a new folder takes a free name, and new and pasted items are selected and scrolled to", async () => {
  const root = makeTree(Object.assign(manyFiles(200), { "src/": { "p1.txt": "1", "p2.txt": "2" } }));
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => backend.set_sort("name", "asc"));
    await go(page, R);
    for (const want of ["New folder", "New folder (2)"]) {
      await scrollList(page, "end");
      await page.keyboard.press("Control+Shift+N");
      await page.waitForSelector("#newfolder-modal", { state: "visible", timeout: 10000 });
      assert.deepStrictEqual(await page.evaluate(() => {
        const f = document.getElementById("newfolder-input");
        return [f.value, f.selectionStart, f.selectionEnd, document.activeElement === f];
      }), [want, 0, want.length, true]);
      await page.keyboard.press("Enter");
      await page.waitForFunction((p) => __oskeliTest.selectedFilePath === p, R + "\\" + want, { timeout: 10000 });
      await settle(page);
      assert.ok(fs.statSync(path.join(root, want)).isDirectory(), want);
      assert.strictEqual(await inView(page, want), true, want + " is scrolled to");
    }

    await scrollList(page, "top");
    await page.evaluate(() => __oskeliTest.openNewFileModal());
    await page.fill("#newfile-input", "zz last.txt");
    await page.keyboard.press("Enter");
    await page.waitForFunction((p) => __oskeliTest.selectedFilePath === p, R + "\\zz last.txt", { timeout: 10000 });
    await settle(page);
    assert.strictEqual(await inView(page, "zz last.txt"), true);

    // Pasted items become the selected set.
    await go(page, R + "\\src");
    await page.keyboard.press("Control+a");
    await page.keyboard.press("Control+c");
    await go(page, R);
    await scrollList(page, "top");
    await page.keyboard.press("Control+v");
    await page.waitForFunction(() => __oskeliTest.selectMode && __oskeliTest.selectedFiles.length === 2, null, { timeout: 10000 });
    await settle(page);
    assert.deepStrictEqual(fs.readdirSync(root).filter((n) => n.startsWith("p")).sort(), ["p1.txt", "p2.txt"]);
    assert.deepStrictEqual(await page.evaluate(() => __oskeliTest.selectedFiles.map(__oskeliTest.baseName).sort()), ["p1.txt", "p2.txt"]);
    assert.strictEqual(await inView(page, "p1.txt"), true);
  } finally {
    await closePage(s);
  }
});

test("hidden items are drawn dimmed and links carry an arrow, in small and large folders", async () => {
  const small = makeTree({ ".secret.txt": "s", "plain.txt": "p", "real/": {} });
  const large = makeTree(Object.assign(manyFiles(3000), { ".secret.txt": "s", "plain.txt": "p", "real/": {} }));
  for (const root of [small, large]) {
    fs.symlinkSync(path.join(root, "plain.txt"), path.join(root, "file link"));
    fs.symlinkSync(path.join(root, "real"), path.join(root, "folder link"));
  }
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => { backend.set_show_hidden(true); backend.set_sort("name", "asc"); });
    for (const root of [small, large]) {
      await go(page, winPath(root));
      for (const mode of ["icons", "details"]) {
        await page.evaluate((m) => __oskeliTest.setViewMode(m), mode);
        await page.waitForSelector(entry(".secret.txt"), { timeout: 10000 });
        const look = async (name) => {
          await page.evaluate((p) => __oskeliTest.revealIndex(__oskeliTest.indexOfPath(p)), winPath(root) + "\\" + name);
          // Its style is read once the entry is drawn and styled (a busy page may draw it a frame later).
          await page.waitForFunction((sel) => {
            const el = document.querySelector(sel);
            return el && el.firstElementChild && getComputedStyle(el.firstElementChild).opacity !== "";
          }, entry(name), { timeout: 10000 });
          return page.$eval(entry(name), (el) => {
            const icon = el.querySelector(".file-icon, .details-icon");
            return [el.classList.contains("hidden-item"), getComputedStyle(el.firstElementChild).opacity,
              getComputedStyle(icon, "::after").content];
          });
        };
        const where = root === small ? "small " + mode : "large " + mode;
        assert.deepStrictEqual(await look(".secret.txt"), [true, "0.55", "none"], where);
        assert.deepStrictEqual(await look("plain.txt"), [false, "1", "none"], where);
        assert.deepStrictEqual(await look("file link"), [false, "1", '"↗"'], where);
        assert.deepStrictEqual(await look("folder link"), [false, "1", '"↗"'], where);
        assert.deepStrictEqual(await look("real"), [false, "1", "none"], where);
      }
    }
  } finally {
    await closePage(s);
  }
});
