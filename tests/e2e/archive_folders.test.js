"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, PNG, openApp, go, settle, entry, turnPreview } = require("./support/page");

test.after(closeBrowser);

// work.zip, made by Info-ZIP: Work\notes.txt, Work\photo.png, Work\Reports\q1.txt and an archive
// inside it, Work\old.zip, that holds Old\kept.txt.
function workArchive() {
  const src = makeTree({
    "Work/": { "notes.txt": "notes from the archive", "photo.png": PNG, "Reports/": { "q1.txt": "first quarter" } },
    "Old/": { "kept.txt": "kept inside" },
  });
  execFileSync("zip", ["-qr", path.join(src, "Work", "old.zip"), "Old"], { cwd: src });
  const root = makeTree({ "dest/": {} });
  execFileSync("zip", ["-qr", path.join(root, "work.zip"), "Work"], { cwd: src });
  return root;
}

const crumbs = (page) => page.$$eval("#breadcrumb .crumb-seg", (els) => els.map((e) => e.textContent));

async function waitForEntry(page, name) {
  await page.locator(entry(name)).first().waitFor({ timeout: 15000 });
}

test("archive as a folder: opened by double-click, browsed, previewed, and copied out with the paste's question", async () => {
  const root = workArchive();
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.dblclick(entry("work.zip"));
    await waitForEntry(page, "Work");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(root) + "\\work.zip|");
    await page.dblclick(entry("Work"));
    await waitForEntry(page, "notes.txt");
    await waitForEntry(page, "Reports");
    // The breadcrumb names the archive as one more folder on the way.
    const segs = await crumbs(page);
    assert.deepStrictEqual(segs.slice(-2), ["work.zip", "Work"]);
    if (process.env.SHOTS) await page.screenshot({ path: path.join(process.env.SHOTS, "archive-folder.png") });

    // Text and pictures preview from the archive.
    await turnPreview(page);
    await page.click(entry("notes.txt"));
    await page.waitForFunction(() => document.querySelector("#preview-pane .preview-text")?.textContent === "notes from the archive",
      null, { timeout: 15000 });
    await page.click(entry("photo.png"));
    await page.waitForFunction(() => { const img = document.querySelector("#preview-pane img"); return img && img.complete && img.naturalWidth === 2; },
      null, { timeout: 15000 });

    // An archive inside opens the same way; Up leaves it for the folder that holds it.
    await page.dblclick(entry("old.zip"));
    await waitForEntry(page, "Old");
    await page.dblclick(entry("Old"));
    await waitForEntry(page, "kept.txt");
    await page.evaluate(() => __oskeliTest.navigateUp());
    await waitForEntry(page, "Old");
    await page.evaluate(() => __oskeliTest.navigateUp());
    await waitForEntry(page, "Reports");

    // Copy and paste into a real folder: the file comes out; a second time the question comes.
    await page.click(entry("notes.txt"));
    await page.keyboard.press("Control+c");
    await go(page, winPath(path.join(root, "dest")));
    await page.keyboard.press("Control+v");
    await waitForEntry(page, "notes.txt");
    assert.strictEqual(fs.readFileSync(path.join(root, "dest", "notes.txt"), "utf8"), "notes from the archive");
    await page.keyboard.press("Control+v");
    await page.waitForFunction(() => document.getElementById("paste-conflict-modal").style.display === "flex", null, { timeout: 15000 });
    assert.strictEqual(await page.textContent("#paste-conflict-new-label"), "Item in the archive");
    await page.click("#paste-conflict-keep");
    await waitForEntry(page, "notes (2).txt");
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "dest")).sort(), ["notes (2).txt", "notes.txt"]);
    // The archive itself is untouched and nothing was extracted beside it.
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["dest", "work.zip"]);
  } finally {
    await closePage(s);
  }
});

test("archive as a folder: read-only, and the setting keeps opening archives with their program", async () => {
  const root = workArchive();
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root) + "\\work.zip|\\Work");
    await waitForEntry(page, "notes.txt");
    // A paste into the archive is refused and writes nothing.
    await page.evaluate((p) => { __oskeliTest.clipboard = { files: [p], operation: "copy" }; __oskeliTest.pasteFiles(); }, winPath(path.join(root, "work.zip")));
    await page.waitForFunction(() => Array.from(document.querySelectorAll("#toast-container .toast")).some((t) => t.textContent.startsWith("Archives are read-only")),
      null, { timeout: 15000 });
    // Delete, rename and new items are refused there too, and the archive is as it was.
    const before = fs.readFileSync(path.join(root, "work.zip"));
    await page.click(entry("notes.txt"));
    await page.evaluate(() => { document.getElementById("toast-container").textContent = ""; __oskeliTest.deleteSelected(true); });
    await page.waitForFunction(() => Array.from(document.querySelectorAll("#toast-container .toast")).some((t) => t.textContent.startsWith("Archives are read-only")),
      null, { timeout: 15000 });
    assert.strictEqual(await page.evaluate(() => __oskeliTest.anyModalOpen()), false);
    assert.ok(fs.readFileSync(path.join(root, "work.zip")).equals(before));

    // Enter opens a selected archive as double-click does.
    await go(page, winPath(root));
    await page.click(entry("work.zip"));
    await page.keyboard.press("Enter");
    await waitForEntry(page, "Work");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(root) + "\\work.zip|");

    // The setting off: a double-click hands the archive to its program instead.
    await go(page, winPath(root));
    await page.click("#settings-btn");
    await page.click("#set-archives-check-label");
    await settle(page);
    assert.strictEqual(JSON.parse(await page.evaluate(() => backend.get_config())).open_archives_as_folders, false);
    await page.evaluate(() => {
      window.__opened = [];
      const real = backend.open_file;
      backend.open_file = function (p) { window.__opened.push(p); return Promise.resolve(true); };
      window.__realOpen = real;
    });
    await page.keyboard.press("Escape");
    await page.dblclick(entry("work.zip"));
    await page.waitForFunction(() => window.__opened.length === 1, null, { timeout: 15000 });
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(root));
  } finally {
    await closePage(s);
  }
});
