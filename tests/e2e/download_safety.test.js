"use strict";
// Downloads never replace or silently destroy the user's files: a new download beside a file of
// the same name takes the next free name, and Delete in the downloads view asks first, sends the
// one file to the Recycle Bin and leaves the other rows alone; "Remove from list" keeps the file.
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, settle, openMenu, chooseMenu, toasts } = require("./support/page");
const { startRangeServer } = require("./support/range_server");

test.after(closeBrowser);

const sha = (b) => crypto.createHash("sha256").update(b).digest("hex");

async function enterDownloads(page) {
  await page.click("#downloads-btn");
  await page.waitForSelector("#file-list .dl-toolbar");
}

// Counts every toast shown from now on, also those gone again before a test looks.
async function logToasts(page) {
  await page.evaluate(() => {
    window.__toastLog = [];
    new MutationObserver((list) => list.forEach((m) => m.addedNodes.forEach((n) => window.__toastLog.push(n.textContent))))
      .observe(document.getElementById("toast-container"), { childList: true });
  });
  return (text) => page.waitForFunction((t) => window.__toastLog.includes(t), text);
}

// Browses the add-download chooser from the drive list down to a native folder and selects it.
async function chooseFolder(page, native) {
  await page.click("#dl-drive-btn");
  const open = async (label) => {
    await page.locator("#dl-folder-list .dl-folder-row").getByText(label, { exact: true }).click();
    await settle(page);
  };
  await open("C:\\");
  for (const part of native.split("/").filter(Boolean)) await open(part);
  await page.click("#dl-select-folder-btn");
}

const hint = (page) => page.evaluate(() => {
  const el = document.getElementById("dl-final-name");
  return el.style.display === "none" ? null : el.textContent;
});

test("a new download beside a file of the same name lands in the next free name", async () => {
  const payload = crypto.randomBytes(2 * 1048576 + 7);
  const server = await startRangeServer(payload);
  const old = crypto.randomBytes(4096);
  const root = makeTree({ "target/": { "data.bin": old } });
  const s = await openApp();
  try {
    const { page } = s;
    await enterDownloads(page);
    const sawToast = await logToasts(page);
    await page.evaluate((u) => __oskeliTest.openDownloadOverlay(u), `http://127.0.0.1:${server.address().port}/files/data.bin`);
    await chooseFolder(page, path.join(root, "target"));
    // The dialog names the file the download will really get, and follows the typed name.
    await page.waitForFunction(() => document.getElementById("dl-final-name").style.display !== "none");
    assert.strictEqual(await hint(page), "Will be saved as “data (1).bin”");
    await page.fill("#dl-filename", "fresh.bin");
    await page.waitForFunction(() => document.getElementById("dl-final-name").style.display === "none");
    await page.fill("#dl-filename", "data");  // the URL's extension is forced onto the name
    await page.waitForFunction(() => document.getElementById("dl-final-name").style.display !== "none");
    assert.strictEqual(await hint(page), "Will be saved as “data (1).bin”");

    await page.click("#dl-confirm-btn");
    await sawToast("Download started as “data (1).bin”");
    await page.waitForSelector("#file-list .dl-row .dl-ico.completed", { timeout: 30000 });
    assert.strictEqual(await page.textContent("#file-list .dl-row .dl-title"), "data (1).bin");
    await sawToast("Download completed: data (1).bin");
    assert.strictEqual(sha(fs.readFileSync(path.join(root, "target", "data (1).bin"))), sha(payload));
    assert.ok(fs.readFileSync(path.join(root, "target", "data.bin")).equals(old), "the old file is unchanged byte for byte");
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "target")).sort(), ["data (1).bin", "data.bin"]);
  } finally {
    await closePage(s);
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test("Delete in the downloads view asks first and recycles only its row's file; Remove from list keeps the file", async () => {
  const root = makeTree({ "a.bin": "alpha", "b.bin": "bravo", "c.bin": "charlie" });
  const home = makeTempDir("oskeli-home-");
  const rows = ["a", "b", "c"].map((n, i) => ({ id: "0000000" + (i + 1), name: n + ".bin", path: winPath(path.join(root, n + ".bin")), date: "2025-01-01 00:00:00" }));
  fs.writeFileSync(path.join(home, ".oskelifile_downloads.json"), JSON.stringify(rows, null, 4));
  const s = await openApp({ home });
  try {
    const { page } = s;
    await enterDownloads(page);
    const sawToast = await logToasts(page);
    const ids = () => page.$$eval("#file-list .dl-row", (els) => els.map((e) => e.dataset.id));
    assert.deepStrictEqual(await ids(), ["00000001", "00000002", "00000003"]);
    const dialog = () => page.evaluate(() => {
      const m = document.getElementById("delete-confirm-modal");
      return m.style.display === "flex"
        ? [document.getElementById("delete-confirm-text").textContent, document.getElementById("delete-confirm-btn").textContent] : null;
    });

    // Cancel: nothing happens.
    await page.click('#dl-00000002 .dl-actions button:text-is("Delete")');
    assert.deepStrictEqual(await dialog(), ['Move "b.bin" to the Recycle Bin?', "Move to Recycle Bin"]);
    await page.click('#delete-confirm-modal button:text-is("Cancel")');
    await settle(page);
    assert.strictEqual(await dialog(), null);
    assert.deepStrictEqual(await ids(), ["00000001", "00000002", "00000003"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "b.bin"), "utf8"), "bravo");

    // Confirmed, from the row's menu: the file goes to the trash of the (temporary) home, its
    // row alone leaves the list.
    await openMenu(page, "#dl-00000002 .dl-title");
    await chooseMenu(page, "Delete");
    assert.deepStrictEqual(await dialog(), ['Move "b.bin" to the Recycle Bin?', "Move to Recycle Bin"]);
    await page.click("#delete-confirm-btn");
    await page.waitForFunction(() => !document.getElementById("dl-00000002"));
    await sawToast("Moved “b.bin” to the Recycle Bin");
    assert.deepStrictEqual(await ids(), ["00000001", "00000003"]);
    assert.strictEqual(fs.existsSync(path.join(root, "b.bin")), false);
    assert.strictEqual(fs.readFileSync(path.join(home, ".local/share/Trash/files/b.bin"), "utf8"), "bravo");
    assert.match(fs.readFileSync(path.join(home, ".local/share/Trash/info/b.bin.trashinfo"), "utf8"), new RegExp("Path=" + path.join(root, "b.bin")));
    assert.deepStrictEqual(["a.bin", "c.bin"].map((n) => fs.readFileSync(path.join(root, n), "utf8")), ["alpha", "charlie"]);

    // Remove from list: the row goes, the file stays.
    await openMenu(page, "#dl-00000001 .dl-title");
    await chooseMenu(page, "Remove from list");
    await page.waitForFunction(() => !document.getElementById("dl-00000001"));
    assert.deepStrictEqual(await ids(), ["00000003"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "a.bin"), "utf8"), "alpha");
    assert.deepStrictEqual(await toasts(page).then((t) => t.filter((x) => /Recycle/.test(x) && /a\.bin/.test(x))), []);
    const saved = JSON.parse(fs.readFileSync(path.join(home, ".oskelifile_downloads.json"), "utf8"));
    assert.deepStrictEqual(saved.map((h) => h.id), ["00000003"]);
  } finally {
    await closePage(s);
    fs.rmSync(root, { recursive: true, force: true });
    fs.rmSync(home, { recursive: true, force: true });
  }
});
