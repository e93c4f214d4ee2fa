"use strict";
// The add-download dialog through the real program: the proposed and forced names, the save
// folder chooser with its folder creation, the drive-root redirection, and a download started
// from the dialog completing on disk.
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, settle, openMenu, chooseMenu, toasts, clearToasts } = require("./support/page");
const { startRangeServer } = require("./support/range_server");

test.after(closeBrowser);

const ROOT_TOAST = "Cannot download to drive root. Using Downloads folder.";

async function enterDownloads(page) {
  await page.click("#downloads-btn");
  await page.waitForSelector("#file-list .dl-toolbar");
}

const isOpen = (page, id) => page.evaluate((id) => document.getElementById(id).style.display === "flex", id);
// The chooser's rows, sorted: the host lists folders in the saved sort order.
const chooserRows = (page) => page.$$eval("#dl-folder-list .dl-folder-row", (els) => els.map((e) => e.textContent).sort());

// Opens the downloads view with the host's start of downloads replaced by a recorder
// (window.__started); resolves the host's Downloads folder.
async function recordStarts(page) {
  await enterDownloads(page);
  await page.evaluate(() => {
    window.__started = [];
    window.backend.start_external_download_fast = (...a) => { window.__started.push(a); return Promise.resolve(); };
  });
  return page.evaluate(() => backend.get_special_folder("downloads"));
}

// Opens a folder row of the chooser by its text and waits for its listing.
async function openFolderRow(page, label) {
  await page.locator("#dl-folder-list .dl-folder-row").getByText(label, { exact: true }).click();
  await settle(page);
}

// Browses the chooser from the drive list down to a native folder below the root's drive.
async function browseTo(page, native) {
  await page.click("#dl-drive-btn");
  await openFolderRow(page, winPath("/"));
  for (const part of native.split("/").filter(Boolean)) await openFolderRow(page, part);
}

test("add-download dialog: proposed names, forced extensions and the refusal of empty fields", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    const downloads = await recordStarts(page);
    assert.ok(downloads, "the host names a Downloads folder");

    // [case, URL, proposed name, typed name (null keeps it), name sent or null, toasts]
    const CASES = [
      ["query cut off", "https://h.test/p/file.zip?token=1", "file.zip", null, "file.zip"],
      ["URL ending in a slash", "https://h.test/p/", "download", "notes.txt", "notes.txt"],
      ["extension forced", "https://h.test/setup.exe", "setup.exe", "tool.zip", "tool.exe"],
      ["extension added", "https://h.test/setup.exe", "setup.exe", "tool", "tool.exe"],
      ["a leading dot is no extension", "https://h.test/setup.exe", "setup.exe", "  .profile  ", ".profile.exe"],
      ["only the last extension", "https://h.test/a.tar.gz", "a.tar.gz", "b.tar", "b.gz"],
      ["not percent-decoded", "https://h.test/a%20b.iso", "a%20b.iso", null, "a%20b.iso"],
      ["a dot-file URL forces nothing", "https://h.test/.bashrc", ".bashrc", "x.txt", "x.txt"],
      ["empty name", "https://h.test/x.zip", "x.zip", "   ", null],
      ["empty URL", "", null, "a.txt", null],
    ];
    for (const [name, url, proposed, typed, sent] of CASES) {
      await clearToasts(page);
      if (url) await page.evaluate((u) => __oskeliTest.openDownloadOverlay(u), url);
      else {
        await page.click('.dl-tb-btn:text-is("+ Add Download")');
        await page.fill("#dl-url", "  ");
      }
      assert.strictEqual(await isOpen(page, "download-overlay"), true, name);
      assert.strictEqual(await page.inputValue("#dl-url"), url || "  ", name);
      if (proposed !== null) assert.strictEqual(await page.inputValue("#dl-filename"), proposed, name);
      // Nothing chosen before: the user's Downloads folder is offered.
      await page.waitForFunction((want) => document.getElementById("dl-drive-btn").textContent === want, downloads + " ▾");
      if (typed !== null) await page.fill("#dl-filename", typed);
      await page.click("#dl-confirm-btn");
      await settle(page);
      const started = await page.evaluate(() => window.__started.splice(0));
      if (sent === null) {
        assert.deepStrictEqual([started, await toasts(page), await isOpen(page, "download-overlay")],
          [[], ["Please fill URL and filename"], true], name);
        await page.click('#download-overlay button:text-is("Cancel")');
      } else {
        assert.deepStrictEqual([started, await toasts(page), await isOpen(page, "download-overlay")],
          [[[url, sent, downloads]], ["Download started"], false], name);
      }
    }
    // Every opening proposes the name from its own URL: without a URL the name field starts
    // empty, whatever an earlier opening proposed or the user typed, and forces no extension.
    await page.evaluate(() => __oskeliTest.openDownloadOverlay("https://h.test/f.pdf"));
    await page.fill("#dl-filename", "typed-before.pdf");
    await page.click('#download-overlay .modal-x');
    await page.click('.dl-tb-btn:text-is("+ Add Download")');
    assert.deepStrictEqual([await page.inputValue("#dl-url"), await page.inputValue("#dl-filename")], ["", ""]);
    // A URL typed key by key proposes its own name each time, never added to the one before.
    await page.locator("#dl-url").pressSequentially("https://h.test/get");
    assert.strictEqual(await page.inputValue("#dl-filename"), "get");
    await page.fill("#dl-url", "https://h.test/other/setup.exe");
    assert.strictEqual(await page.inputValue("#dl-filename"), "setup.exe");
    // A name of the user's own stays when the URL changes.
    await page.fill("#dl-filename", "mine.exe");
    await page.fill("#dl-url", "https://h.test/get");
    assert.strictEqual(await page.inputValue("#dl-filename"), "mine.exe");
    await page.fill("#dl-filename", "report.docx");
    await page.click("#dl-confirm-btn");
    await settle(page);
    assert.deepStrictEqual(await page.evaluate(() => window.__started.splice(0)), [["https://h.test/get", "report.docx", downloads]]);

    // A start-up link fills the dialog and confirms it half a second later.
    await clearToasts(page);
    await page.evaluate(() => __oskeliTest.autoDownload("https://h.test/a/b.bin", "renamed.iso"));
    assert.strictEqual(await page.inputValue("#dl-filename"), "renamed.iso");
    await page.waitForFunction(() => window.__started.length > 0);
    assert.deepStrictEqual(await page.evaluate(() => window.__started.splice(0)), [["https://h.test/a/b.bin", "renamed.iso", downloads]]);
    await page.evaluate(() => __oskeliTest.autoDownload("", ""));
    await page.waitForFunction(() => Array.from(document.querySelectorAll("#toast-container .toast")).some((t) => t.textContent === "Please fill URL and filename"));
    assert.strictEqual(await isOpen(page, "download-overlay"), true);
  } finally {
    await closePage(s);
  }
});

test("add-download dialog: the folder chooser, Back, folder creation and the saved folder", async () => {
  const root = makeTree({ "alpha/": { "inner/": {} }, "beta/": {}, "file.txt": "x" });
  const s = await openApp();
  try {
    const { page } = s;
    const downloads = await recordStarts(page);
    const rootWin = winPath(root);

    await page.click('.dl-tb-btn:text-is("+ Add Download")');
    assert.strictEqual(await page.isVisible("#dl-folder-select"), false, "the chooser starts closed");
    // "← Back" with nothing browsed does nothing.
    await page.click("#dl-drive-btn");
    assert.deepStrictEqual([await page.textContent("#dl-current-folder"), (await chooserRows(page))[0]], ["Select Drive", "C:\\"]);
    await page.click("#dl-folder-back");
    assert.strictEqual(await page.isVisible("#dl-folder-select"), true);
    await page.click("#dl-drive-btn");
    assert.strictEqual(await page.isVisible("#dl-folder-select"), false, "the location button toggles the chooser");

    await browseTo(page, root);
    assert.deepStrictEqual(await chooserRows(page), ["alpha", "beta"], "only folders are listed");
    assert.strictEqual(await page.textContent("#dl-current-folder"), rootWin);
    await openFolderRow(page, "alpha");
    assert.deepStrictEqual(await chooserRows(page), ["inner"]);
    // Back: one level up, with a final backslash.
    await page.click("#dl-folder-back");
    await settle(page);
    assert.strictEqual(await page.textContent("#dl-current-folder"), rootWin + "\\");
    assert.deepStrictEqual(await chooserRows(page), ["alpha", "beta"]);

    // Creating a folder in the browsed folder lists it again; the same name again is refused.
    await page.click("#dl-create-folder-btn");
    assert.strictEqual(await isOpen(page, "dl-newfolder-modal"), true);
    await page.fill("#dl-newfolder-input", "  gamma  ");
    await page.click("#dl-newfolder-create-btn");
    // The folder is listed again only once the host has answered the creation.
    await page.waitForFunction(() => document.querySelectorAll("#dl-folder-list .dl-folder-row").length === 3);
    assert.strictEqual(await isOpen(page, "dl-newfolder-modal"), false);
    assert.ok(fs.statSync(path.join(root, "gamma")).isDirectory());
    assert.deepStrictEqual(await chooserRows(page), ["alpha", "beta", "gamma"]);
    await clearToasts(page);
    await page.click("#dl-create-folder-btn");
    assert.strictEqual(await page.inputValue("#dl-newfolder-input"), "  gamma  ", "the field keeps its text");
    await page.click("#dl-newfolder-create-btn");
    await settle(page);
    assert.deepStrictEqual([await isOpen(page, "dl-newfolder-modal"), await page.getAttribute("#dl-newfolder-input", "class"), await toasts(page)],
      [true, "shake", ["Folder already exists"]]);
    await page.waitForFunction(() => !document.getElementById("dl-newfolder-input").classList.contains("shake"));
    await page.click('#dl-newfolder-modal button:text-is("Cancel")');

    // Select Folder: shown on the button, saved in the settings, used by the download.
    await openFolderRow(page, "beta");
    const beta = await page.textContent("#dl-current-folder");
    await page.click("#dl-select-folder-btn");
    await settle(page);
    assert.deepStrictEqual([await page.textContent("#dl-drive-btn"), await page.isVisible("#dl-folder-select")], [beta + " ▾", false]);
    assert.strictEqual(JSON.parse(await page.evaluate(() => backend.get_config())).download_drive, beta);
    await page.fill("#dl-url", "https://h.test/one.bin");
    await page.fill("#dl-filename", "one.bin");
    await clearToasts(page);
    await page.click("#dl-confirm-btn");
    await settle(page);
    assert.deepStrictEqual([await page.evaluate(() => window.__started.splice(0)), await toasts(page)],
      [[["https://h.test/one.bin", "one.bin", beta]], ["Download started"]]);
    // The next opening starts from the saved folder.
    await page.evaluate(() => __oskeliTest.openDownloadOverlay("https://h.test/two.bin"));
    assert.strictEqual(await page.textContent("#dl-drive-btn"), beta + " ▾");
    await page.click("#dl-confirm-btn");
    await settle(page);
    assert.deepStrictEqual(await page.evaluate(() => window.__started.splice(0)), [["https://h.test/two.bin", "two.bin", beta]]);

    // A drive root chosen as the folder leads to the Downloads folder; Back from a root closes.
    await page.evaluate(() => __oskeliTest.openDownloadOverlay("https://h.test/three.bin"));
    await page.click("#dl-drive-btn");
    await openFolderRow(page, "C:\\");
    assert.strictEqual(await page.textContent("#dl-drive-btn"), "C:\\ ▾");
    await page.click("#dl-folder-back");
    assert.strictEqual(await page.isVisible("#dl-folder-select"), false, "Back from C:\\ closes the chooser");
    await page.click("#dl-drive-btn");
    await openFolderRow(page, "C:\\");
    await page.click("#dl-select-folder-btn");
    await clearToasts(page);
    await page.click("#dl-confirm-btn");
    await settle(page);
    assert.deepStrictEqual([await page.evaluate(() => window.__started.splice(0)), await toasts(page)],
      [[["https://h.test/three.bin", "three.bin", downloads]], [ROOT_TOAST, "Download started"]]);
  } finally {
    await closePage(s);
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test("add-download dialog: the Downloads folder by default, the folder used last, shortcuts, a typed path and type-to-find", async () => {
  const root = makeTree({ "alpha/": {}, "beta/": { "deep/": {} }, "bravo/": {} });
  const rootWin = winPath(root);
  const first = await openApp();
  const home = first.host.home;
  const label = (page) => page.textContent("#dl-current-folder");
  try {
    const { page } = first;
    const downloads = await recordStarts(page);
    await page.evaluate((p) => backend.pin_folder(p), rootWin + "\\beta");
    await page.evaluate(() => __oskeliTest.openDownloadOverlay("https://h.test/a.bin"));
    await page.waitForFunction((want) => document.getElementById("dl-drive-btn").textContent === want, downloads + " ▾");
    await page.click("#dl-drive-btn");
    const places = await page.$$eval("#dl-folder-places .dl-place", (els) => els.map((e) => e.textContent));
    assert.deepStrictEqual(places, ["Downloads", "Desktop", "Documents", "Home", "📌 beta"]);
    await page.click('#dl-folder-places .dl-place:text-is("Home")');
    await page.waitForFunction((want) => document.getElementById("dl-current-folder").textContent === want, winPath(home));
    await page.click('#dl-folder-places .dl-place:text-is("📌 beta")');
    await page.waitForFunction(() => document.getElementById("dl-current-folder").textContent.endsWith("beta"));
    assert.deepStrictEqual(await chooserRows(page), ["deep"]);

    // A typed or pasted path: a folder is browsed to, anything else refused with the reason.
    await clearToasts(page);
    await page.fill("#dl-folder-path", rootWin + "\\nope");
    await page.press("#dl-folder-path", "Enter");
    await page.waitForSelector("#toast-container .toast");
    assert.deepStrictEqual(await toasts(page), [`Cannot find '${rootWin}\\nope'. Check the spelling and try again.`]);
    assert.strictEqual(await isOpen(page, "download-overlay"), true, "Enter in the path field starts no download");
    await page.fill("#dl-folder-path", `"${rootWin}"`);
    await page.press("#dl-folder-path", "Enter");
    await page.waitForFunction((want) => document.getElementById("dl-current-folder").textContent === want, rootWin);
    assert.deepStrictEqual(await chooserRows(page), ["alpha", "beta", "bravo"]);
    assert.deepStrictEqual(await page.evaluate(() => window.__started), []);

    // Type-to-find in the list, Enter opens the folder found.
    await page.focus("#dl-folder-list");
    await page.keyboard.type("br");
    assert.strictEqual(await page.textContent("#dl-folder-list .dl-folder-row.keyed"), "bravo");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("dl-current-folder").textContent.endsWith("bravo"));
    const bravo = await label(page);
    await page.click("#dl-confirm-btn");
    await settle(page);
    assert.deepStrictEqual(await page.evaluate(() => window.__started.splice(0)), [["https://h.test/a.bin", "a.bin", bravo]]);
  } finally {
    await closePage(first);
  }
  // The folder used last is offered after a restart.
  const again = await openApp({ home });
  try {
    const { page } = again;
    await enterDownloads(page);
    await page.evaluate(() => __oskeliTest.openDownloadOverlay("https://h.test/b.bin"));
    assert.strictEqual(await page.textContent("#dl-drive-btn"), rootWin + "\\bravo ▾");
  } finally {
    await closePage(again);
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test("add-download dialog: a pasted link downloads into the chosen folder and can be deleted", async () => {
  const payload = crypto.randomBytes(3 * 1048576 + 123);
  const server = await startRangeServer(payload);
  const root = makeTree({ "target/": {} });
  const s = await openApp();
  try {
    const { page } = s;
    await enterDownloads(page);
    await page.evaluate(() => {
      window.__toastLog = [];
      new MutationObserver((list) => list.forEach((m) => m.addedNodes.forEach((n) => window.__toastLog.push(n.textContent))))
        .observe(document.getElementById("toast-container"), { childList: true });
    });
    await page.evaluate((u) => backend.set_clipboard_text(u), `http://127.0.0.1:${server.address().port}/files/data.bin?sig=abc`);
    await openMenu(page, "#file-list");
    await chooseMenu(page, "Paste URL");
    // The name is proposed once the host's clipboard read has answered.
    await page.waitForFunction(() => document.getElementById("dl-filename").value !== "", null, { timeout: 10000 });
    assert.strictEqual(await page.inputValue("#dl-filename"), "data.bin");
    await browseTo(page, path.join(root, "target"));
    await page.click("#dl-select-folder-btn");
    await page.click("#dl-confirm-btn");

    await page.waitForSelector("#file-list .dl-row .dl-ico.completed", { timeout: 30000 });
    const file = path.join(root, "target", "data.bin");
    assert.ok(crypto.createHash("sha256").update(fs.readFileSync(file)).digest().equals(crypto.createHash("sha256").update(payload).digest()));
    await page.waitForFunction(() => window.__toastLog.includes("Download completed: data.bin"));
    assert.deepStrictEqual(await page.$$eval(".dl-row .dl-actions button", (b) => b.map((x) => x.textContent)), ["Open", "Folder", "Delete"]);
    assert.strictEqual(await page.textContent(".dl-summary"), "1 item • 1 completed");

    await page.click('.dl-row .dl-actions button:text-is("Delete")');
    await page.click("#delete-confirm-btn");
    await page.waitForSelector("#file-list .dl-empty");
    assert.strictEqual(fs.existsSync(file), false, "Delete moves the file to the Recycle Bin once confirmed");
    assert.ok(fs.existsSync(path.join(s.host.home, ".local/share/Trash/files/data.bin")));
  } finally {
    await closePage(s);
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
});
