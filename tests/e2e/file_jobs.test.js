// Paste and delete as background jobs in the real page: the progress panel, Cancel, the toast at
// the end, and the conflict prompt answered before a job starts.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir, WINE } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

// Selects the named entries of the folder shown and puts them on the clipboard with `button`.
async function clip(page, folder, names, button) {
  await go(page, folder);
  for (const name of names) await page.click(entry(name), { modifiers: ["Control"] });
  await page.click(button);
}

async function paste(page) {
  await clearToasts(page);
  await page.keyboard.press("Control+v");
}

test("a large copy shows its progress and is cancelled: sources intact, no partial file", async () => {
  const root = makeTree({ "src/": { "small.txt": "small" }, "dst/": {} });
  const big = path.join(root, "src", "big.bin");
  const size = 3 * 1024 * 1024 * 1024;  // sparse on disk, but every byte is copied
  fs.closeSync(fs.openSync(big, "w"));
  fs.truncateSync(big, size);
  const s = await openApp();
  try {
    const { page } = s;
    await clip(page, winPath(path.join(root, "src")), ["big.bin"], "#copy-btn");
    await go(page, winPath(path.join(root, "dst")));
    await paste(page);
    const row = "#file-jobs-panel .file-job";
    await page.waitForSelector(row, { timeout: 10000 });
    await page.waitForFunction(() => {
      const f = document.querySelector("#file-jobs-panel .file-job-figures");
      return f && / of 3\.0 GB/.test(f.textContent);
    }, null, { timeout: 10000 });
    assert.match(await page.textContent(row + " .file-job-title"), /^Copying/);
    assert.match(await page.textContent(row + " .file-job-figures"), /of 1 item\(s\)/);
    await page.click(row + " .file-job-cancel");
    await page.waitForSelector(row, { state: "detached", timeout: 10000 });
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Cancelled: 0 items copied"]);
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "dst")), [], "nothing half-written, under any name");
    assert.strictEqual(fs.statSync(big).size, size);
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "src")).sort(), ["big.bin", "small.txt"]);
    assert.strictEqual(await page.isVisible("#file-jobs-panel"), false);
  } finally {
    fs.rmSync(big, { force: true });
    await closePage(s);
  }
});

test("a delete job empties the folder and ends with one toast; a failed item is named", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "d/": { "a.txt": "a", "f/": { "b.txt": "b", "g/": { "c.txt": "c" } } } });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(path.join(root, "d")));
    await page.click(entry("a.txt"), { modifiers: ["Control"] });
    await page.click(entry("f"), { modifiers: ["Control"] });
    await page.keyboard.press("Shift+Delete");
    await clearToasts(page);
    await page.click("#delete-confirm-btn");
    await settle(page);
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "d")), []);
    assert.deepStrictEqual(await toasts(page), ["Deleted 2 items"]);
    await page.waitForFunction(() => document.querySelectorAll("#file-list .file-item").length === 0, null, { timeout: 10000 });

    // One item goes, one cannot: a single toast names it.
    fs.writeFileSync(path.join(root, "d", "x.txt"), "x");
    await clearToasts(page);
    await page.evaluate((paths) => __oskeliTest.openDeleteConfirmModal(paths, false),
      [winPath(path.join(root, "d", "x.txt")), winPath(path.join(root, "d", "missing.txt"))]);
    await page.click("#delete-confirm-btn");
    await settle(page);
    assert.deepStrictEqual(await toasts(page),
      ["Moved 1 item to the Recycle Bin. 1 item could not be moved to the Recycle Bin: missing.txt"]);
    assert.ok(fs.existsSync(path.join(home, ".local/share/Trash/files/x.txt")));
  } finally {
    await closePage(s);
  }
});

test("a paste that meets a taken name asks first, and starts its job only with the answer", async () => {
  const root = makeTree({ "src/": { "a.txt": "new" }, "dst/": { "a.txt": "old" } });
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => {
      window.__jobsStarted = 0;
      const start = backend.start_paste_job;
      backend.start_paste_job = function () { window.__jobsStarted++; return start.apply(this, arguments); };
    });
    await clip(page, winPath(path.join(root, "src")), ["a.txt"], "#copy-btn");
    await go(page, winPath(path.join(root, "dst")));
    await paste(page);
    await page.waitForFunction(() => document.getElementById("paste-conflict-modal").style.display === "flex", null, { timeout: 10000 });
    assert.strictEqual(await page.evaluate(() => window.__jobsStarted), 0);
    assert.strictEqual(fs.readFileSync(path.join(root, "dst", "a.txt"), "utf8"), "old");
    await page.click("#paste-conflict-replace");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => window.__jobsStarted), 1);
    assert.strictEqual(fs.readFileSync(path.join(root, "dst", "a.txt"), "utf8"), "new");
    assert.deepStrictEqual(await toasts(page), ["Pasted 1 item"]);
  } finally {
    await closePage(s);
  }
});

test("a paste its process never finished: at the next start its copy is gone and the user's item is back", async () => {
  const home = makeTempDir("oskeli-home-");
  // What a process of an id no process has left behind in the destination.
  const pid = 2147483000;
  const dest = makeTree({ [`.oskeli-paste-${pid}-0`]: "half a copy", [`.oskeli-kept-${pid}-0-old plan.txt`]: "the user's" });
  // The record names the folder natively: Z:\... under wine.
  fs.writeFileSync(path.join(home, `.oskelifile_staging_${pid}.json`), JSON.stringify([WINE ? winPath(dest) : dest]));
  const s = await openApp({ home });
  try {
    const { page } = s;
    await page.waitForFunction(() => Array.from(document.querySelectorAll("#toast-container .toast"))
      .some((t) => /A paste was interrupted/.test(t.textContent)));
    const text = (await toasts(page)).find((t) => /interrupted/.test(t));
    assert.ok(text.includes(winPath(path.join(dest, "old plan.txt"))), text);
    assert.deepStrictEqual(fs.readdirSync(dest), ["old plan.txt"]);
    assert.strictEqual(fs.readFileSync(path.join(dest, "old plan.txt"), "utf8"), "the user's");
    assert.ok(!fs.existsSync(path.join(home, `.oskelifile_staging_${pid}.json`)));
  } finally {
    await closePage(s);
  }
});
