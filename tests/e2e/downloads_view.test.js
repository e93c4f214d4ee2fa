"use strict";
// The downloads view through the real program: rows drawn from the host's list, their buttons
// and menus, live progress, view switching, pasted and dropped links, and commands reaching the
// host's download manager.
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, openApp, settle, openMenu, menuLabels, chooseMenu, toasts, clearToasts } = require("./support/page");
const { startRangeServer } = require("./support/range_server");

test.after(closeBrowser);

const BG = ["Add download…", "Paste URL", "Clear finished"];

async function enterDownloads(page) {
  await page.click("#downloads-btn");
  await page.waitForSelector("#file-list .dl-toolbar");
  await page.waitForFunction(() => !__oskeliTest.toggleLock);
}

function showRows(page, rows) {
  return page.evaluate((text) => window.__emit("downloads_list_updated", text),
    typeof rows === "string" ? rows : JSON.stringify(rows));
}

// Replaces host methods by recorders (callbacks are not answered); returns a reader of the calls.
async function recordCalls(page, names) {
  await page.evaluate((names) => {
    window.__calls = [];
    for (const n of names) {
      window.backend[n] = (...args) => {
        window.__calls.push([n, ...args.filter((a) => typeof a !== "function")]);
        return Promise.resolve();
      };
    }
  }, names);
  return async () => page.evaluate(() => window.__calls.splice(0));
}

function row(id, status, extra = {}) {
  return Object.assign({ id, name: id + ".bin", status, progress: 0, info: "", path: "C:\\dl\\" + id + ".bin",
    total: 0, done: 0, speed: 0, eta: "", segments: 0, resumable: false }, extra);
}

function drawnRow(page, id) {
  return page.evaluate((id) => {
    const el = document.getElementById("dl-" + id);
    if (!el) return null;
    const q = (s) => el.querySelector(s);
    return {
      badge: q(".dl-ico").className.replace("dl-ico", "").trim(),
      title: q(".dl-title").textContent,
      buttons: Array.from(el.querySelectorAll(".dl-actions button")).map((b) => b.textContent + (b.className.match(/ghost|danger/) ? "/" + b.className.match(/ghost|danger/)[0] : "")),
      detail: q(".dl-info").textContent,
      chip: q(".dl-chip") ? q(".dl-chip").textContent : null,
      bar: q(".dl-fill") ? [q(".dl-fill").style.width, q(".dl-pct").textContent] : null,
    };
  }, id);
}

// [case, row, badge, title, buttons, detail line, chip, bar [fill width, percentage] or null]
const ROWS = [
  ["running, resumable, 8 connections", row("r1", "downloading", { progress: 37, info: "37.0 MB / 100.0 MB", segments: 8, resumable: true }),
    "downloading", "r1.bin", ["Pause", "Cancel/danger"], "37.0 MB / 100.0 MB", "8 connections", ["37%", "37%"]],
  ["running, not resumable", row("r2", "downloading", { progress: 5, info: "5.0 MB", segments: 1 }),
    "downloading", "r2.bin", ["Cancel/danger"], "5.0 MB", null, ["5%", "5%"]],
  ["starting, resumable, no info", row("r3", "starting", { resumable: true }),
    "starting", "r3.bin", ["Pause", "Cancel/danger"], "starting", null, ["0%", "0%"]],
  ["queued without info", row("r4", "queued"), "queued", "r4.bin", ["Start now", "Cancel/danger"], "Waiting in queue…", null, null],
  ["paused, not resumable", row("r5", "paused", { progress: 62, info: "Paused — 62.0 of 100.0 MB", segments: 4 }),
    "paused", "r5.bin", ["Resume", "Delete/ghost"], "Paused — 62.0 of 100.0 MB", "4 connections", ["62%", "62%"]],
  ["completed from the history", row("r6", "completed", { segments: 8 }),
    "completed", "r6.bin", ["Open", "Folder/ghost", "Delete/ghost"], "completed", null, null],
  ["failed", row("r7", "failed", { info: "Failed: HTTP 404", segments: 6, resumable: true }),
    "failed", "r7.bin", ["Retry", "Delete/ghost"], "Failed: HTTP 404", "6 connections", null],
  // A cancelled download left no file: it is fetched again or taken off the list.
  ["cancelled, resumable", row("r8", "cancelled", { info: "Cancelled", segments: 3, resumable: true }),
    "cancelled", "r8.bin", ["Retry", "Remove from list/ghost"], "Cancelled", "3 connections", null],
  ["cancelled, not resumable, one connection, stale figures", row("r9", "cancelled", { segments: 1, info: "1.0 MB  •  1.7 MB/s  •  ETA 34s" }),
    "cancelled", "r9.bin", ["Retry", "Remove from list/ghost"], "Cancelled", null, null],
  ["paused with its figures", row("r14", "paused", { progress: 25, done: 8388608, total: 33554432, info: "8.0 MB / 32.0 MB  •  2.0 MB/s" }),
    "paused", "r14.bin", ["Resume", "Delete/ghost"], "Paused — 8.0 of 32.0 MB", null, ["25%", "25%"]],
  ["completed, verified against its digest", row("r12", "completed", { verified: true }),
    "completed", "r12.bin", ["Open", "Folder/ghost", "Delete/ghost"], "completed", "Verified", null],
  ["failed on a checksum mismatch", row("r13", "failed", { info: "Checksum does not match", error: "Checksum does not match", segments: 4 }),
    "failed", "r13.bin", ["Retry", "Delete/ghost"], "Checksum does not match", "4 connections", null],
  ["failed on a checksum mismatch, as an earlier version said", row("r13b", "failed", { info: "Checksum mismatch", error: "Checksum mismatch" }),
    "failed", "r13b.bin", ["Retry", "Delete/ghost"], "Checksum does not match", null, null],
  ["an unknown status", row("r10", "mystery", { resumable: true }), "mystery", "r10.bin", ["Resume", "Delete/ghost"], "mystery", null, null],
  ["no name, progress out of range, markup in texts", row("r11", "downloading", { name: "", progress: 140, info: "<b>x</b>" }),
    "downloading", "Download", ["Cancel/danger"], "<b>x</b>", null, ["100%", "140%"]],
];

// [case, list text, summary, status bar, empty block, "Clear finished" enabled]
const SUMMARIES = [
  ["no rows", "[]", "Downloads", "0 downloads", true, false],
  ["unreadable text", "{not json", "Downloads", "0 downloads", true, false],
  ["active and others", JSON.stringify([row("a", "downloading", { speed: 1.2 }), row("b", "starting", { speed: 2.2 }),
    row("c", "completed"), row("d", "queued"), row("e", "paused")]), "2 active • 3.4 MB/s • 5 total", "5 downloads • 2 active", false, true],
  ["only active", JSON.stringify([row("a", "starting")]), "1 active • 0.0 MB/s", "1 download • 1 active", false, false],
  ["one idle", JSON.stringify([row("a", "queued")]), "1 item", "1 download", false, false],
  ["idle with completed", JSON.stringify([row("a", "completed"), row("b", "paused"), row("c", "completed")]),
    "3 items • 2 completed", "3 downloads", false, true],
];

// [case, row, menu entries before the separator]
// "Remove from list" for every row that is not running or waiting to run.
const MENUS = [
  ["completed", row("m1", "completed"), ["Open", "Show in folder", "Delete", "Remove from list"]],
  ["completed without a path", row("m2", "completed", { path: "" }), ["Remove from list"]],
  ["running, resumable, with URL", row("m3", "downloading", { resumable: true, url: "http://h/m3" }), ["Pause", "Speed limit…", "Cancel", "Copy URL", "Delete"]],
  ["running, not resumable", row("m4", "downloading"), ["Speed limit…", "Cancel", "Delete"]],
  ["starting, resumable", row("m5", "starting", { resumable: true }), ["Speed limit…", "Cancel", "Delete"]],
  ["queued without a path", row("m6", "queued", { path: "" }), ["Start now", "Speed limit…", "Cancel"]],
  ["paused", row("m7", "paused"), ["Resume", "Speed limit…", "Delete", "Remove from list"]],
  ["cancelled, resumable", row("m8", "cancelled", { resumable: true }), ["Retry", "Speed limit…", "Remove from list"]],
  ["cancelled, not resumable", row("m9", "cancelled"), ["Retry", "Speed limit…", "Remove from list"]],
  ["failed, empty URL", row("m10", "failed", { url: "" }), ["Retry", "Speed limit…", "Delete", "Remove from list"]],
];

// [case, row, how ("button" label or "menu" label), expected host call]
const ACTIONS = [
  ["Pause", row("c1", "downloading", { resumable: true }), "button", "Pause", ["pause_download", "c1"]],
  ["Cancel", row("c2", "downloading"), "button", "Cancel", ["cancel_download", "c2"]],
  ["Resume of paused", row("c3", "paused"), "button", "Resume", ["retry_download", "c3"]],
  ["Retry of failed", row("c4", "failed"), "button", "Retry", ["retry_download", "c4"]],
  ["Retry of cancelled", row("c5", "cancelled", { resumable: true }), "button", "Retry", ["retry_download", "c5"]],
  ["Open", row("c6", "completed", { path: "C:\\dl\\sub\\c6.bin" }), "button", "Open", ["open_file", "C:\\dl\\sub\\c6.bin"]],
  ["Folder", row("c7", "completed", { path: "C:\\dl\\sub\\c7.bin" }), "button", "Folder", ["shell_open", "C:\\dl\\sub"]],
  ["Delete with a path, confirmed", row("c8", "failed"), "button", "Delete", ["delete_download", "c8"]],
  ["Delete without a path", row("c9", "paused", { path: "" }), "button", "Delete", ["cancel_download", "c9"]],
  ["menu Show in folder", row("c10", "completed"), "menu", "Show in folder", ["shell_open", "C:\\dl"]],
  ["menu Copy URL", row("c11", "paused", { url: "https://h/c11?x=1" }), "menu", "Copy URL", ["set_clipboard_text", "https://h/c11?x=1"]],
  ["menu Retry", row("c12", "failed"), "menu", "Retry", ["retry_download", "c12"]],
  ["menu Delete, confirmed", row("c15", "downloading"), "menu", "Delete", ["delete_download", "c15"]],
  ["menu Remove from list", row("c16", "completed"), "menu", "Remove from list", ["remove_download", "c16"]],
  ["menu Clear finished", row("c13", "completed"), "menu", "Clear finished", ["clear_completed_downloads"]],
  ["toolbar Clear finished", row("c14", "completed"), "toolbar", "Clear finished", ["clear_completed_downloads"]],
];

test("downloads view: rows, summaries, menus and the commands they send", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    await enterDownloads(page);
    await showRows(page, ROWS.map((c) => c[1]));
    for (const [name, r, badge, title, buttons, detail, chip, bar] of ROWS) {
      assert.deepStrictEqual(await drawnRow(page, r.id), { badge, title, buttons, detail, chip, bar }, name);
    }
    assert.deepStrictEqual(await page.$$eval(".dl-row", (els) => els.map((e) => e.dataset.id)), ROWS.map((c) => c[1].id), "drawn in the order received");

    for (const [name, text, summary, bar, empty, clear] of SUMMARIES) {
      await showRows(page, text);
      assert.deepStrictEqual(await page.evaluate(() => [
        document.querySelector(".dl-summary").textContent, document.getElementById("sb-items").textContent,
        !!document.querySelector(".dl-empty"), !document.querySelector('.dl-tb-btn[data-act="clear"]').disabled,
      ]), [summary, bar, empty, clear], name);
    }
    await showRows(page, "[]");
    assert.strictEqual(await page.textContent(".dl-empty"), "⬇No downloads yetPaste a link here or press “+ Add Download”.");

    for (const [name, r, entries] of MENUS) {
      await showRows(page, [r]);
      await openMenu(page, `#dl-${r.id} .dl-title`);
      const want = entries.concat(["—"], BG);
      assert.deepStrictEqual(await menuLabels(page), want, name);
      await page.click("#statusbar");
    }
    await showRows(page, [row("x", "queued")]);
    await openMenu(page, "#file-list");
    assert.deepStrictEqual(await menuLabels(page), BG, "the list's background");
    await page.click("#statusbar");

    const calls = await recordCalls(page, ["pause_download", "cancel_download", "retry_download", "open_file",
      "shell_open", "delete_file", "delete_download", "remove_download", "set_clipboard_text", "clear_completed_downloads"]);
    for (const [name, r, how, label, call] of ACTIONS) {
      await showRows(page, [r]);
      await clearToasts(page);
      if (how === "button") await page.click(`#dl-${r.id} .dl-actions button:text-is("${label}")`);
      else if (how === "toolbar") await page.click(`.dl-tb-btn:text-is("${label}")`);
      else { await openMenu(page, `#dl-${r.id} .dl-title`); await chooseMenu(page, label); }
      if (label === "Delete" && r.path) {
        // Nothing is sent before the user confirms, in the page's delete dialog naming the file.
        assert.deepStrictEqual(await calls(), [], name + ": asks first");
        assert.strictEqual(await page.textContent("#delete-confirm-text"), `Move "${r.id}.bin" to the Recycle Bin?`, name);
        await page.click("#delete-confirm-btn");
      }
      assert.deepStrictEqual(await calls(), [call], name);
      if (label === "Copy URL") assert.deepStrictEqual(await toasts(page), ["URL copied"]);
    }
    // "Clear finished" is disabled without finished rows and then sends nothing.
    await showRows(page, [row("q", "queued")]);
    await page.click('.dl-tb-btn[data-act="clear"]', { force: true });
    assert.deepStrictEqual(await calls(), [], "disabled Clear finished");
  } finally {
    await closePage(s);
  }
});

test("downloads view: switching, live progress and completion toasts", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    const visible = () => page.evaluate(() => Object.fromEntries(
      ["sidebar", "back-btn", "addr-wrap", "search-box", "rename-btn", "more-btn", "drive-dropdown", "add-download-btn", "copy-btn", "preview-pane"]
        .map((id) => [id, getComputedStyle(document.getElementById(id)).display !== "none"])));
    const fileView = { sidebar: true, "back-btn": true, "addr-wrap": true, "search-box": true, "rename-btn": true, "more-btn": true,
      "drive-dropdown": true, "add-download-btn": false, "copy-btn": false, "preview-pane": false };
    assert.deepStrictEqual(await visible(), fileView);
    // Two presses within 300 ms switch once.
    await page.evaluate(() => { document.getElementById("downloads-btn").click(); document.getElementById("downloads-btn").click(); });
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.isDownloadsView), true);
    assert.deepStrictEqual(await visible(), Object.fromEntries(Object.keys(fileView).map((k) => [k, k === "add-download-btn"])));
    assert.strictEqual(await page.textContent("#downloads-btn"), "File Explorer");
    assert.strictEqual(await page.textContent("#sb-items"), "0 downloads", "the host's empty list");
    assert.strictEqual(await page.textContent("#sb-drive"), "");

    await showRows(page, [row("p1", "downloading", { progress: 10, info: "old", segments: 8, resumable: true }), row("p2", "paused", { progress: 50, info: "Paused" })]);
    await page.evaluate(() => { document.getElementById("dl-p1").__same = true; });
    const progress = (id, pct, info) => page.evaluate(([id, pct, info]) => window.__emit("download_progress", id, id + ".bin", pct, info, 1.5, "3s", 10, 20), [id, pct, info]);
    // [percent sent, fill width, percentage text]
    for (const [pct, width, text] of [[55, "55%", "55%"], [130, "100%", "130%"], [-4, "0%", "-4%"], [100, "100%", "100%"]]) {
      await progress("p1", pct, "info " + pct);
      assert.deepStrictEqual((({ bar, detail, chip }) => ({ bar, detail, chip }))(await drawnRow(page, "p1")),
        { bar: [width, text], detail: "info " + pct, chip: "8 connections" }, "percent " + pct);
    }
    assert.strictEqual(await page.evaluate(() => document.getElementById("dl-p1").__same), true, "patched, not redrawn");
    assert.strictEqual(await page.textContent(".dl-summary"), "1 active • 1.5 MB/s • 2 total", "the summary takes the rate");
    assert.deepStrictEqual((await drawnRow(page, "p2")).bar, ["50%", "50%"], "other rows untouched");
    await progress("nope", 20, "x");
    assert.strictEqual(await page.$$eval(".dl-row", (e) => e.length), 2, "progress of a row not drawn is dropped");

    await clearToasts(page);
    await page.evaluate(() => { window.__emit("download_complete", "p1", "failed", "p1.bin"); window.__emit("download_complete", "p1", "completed", "p1.bin"); });
    assert.deepStrictEqual(await toasts(page), ["Download completed: p1.bin"]);

    // Back in the file view the current folder is listed again; lists and progress are ignored.
    await page.waitForFunction(() => !__oskeliTest.toggleLock);  // the double-press guard's timer may run late
    await page.click("#downloads-btn");
    await settle(page);
    assert.deepStrictEqual(await visible(), fileView);
    assert.strictEqual(await page.textContent("#downloads-btn"), "Downloads");
    assert.ok(await page.$("#file-list .file-item, #file-list .file-empty, #file-list .vl-space"), "the folder is drawn");
    await showRows(page, [row("z", "queued")]);
    await progress("p1", 70, "late");
    assert.strictEqual(await page.$("#file-list .dl-row, #file-list .dl-toolbar"), null);
  } finally {
    await closePage(s);
  }
});

test("downloads view: pasted and dropped links open the add-download dialog", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    const dialog = () => page.evaluate(() => document.getElementById("download-overlay").style.display === "flex"
      ? [document.getElementById("dl-url").value, document.getElementById("dl-filename").value] : null);
    const close = () => page.evaluate(() => __oskeliTest.closeDownloadOverlay());
    await enterDownloads(page);

    // [clipboard text, dialog [URL, name] or null, toast]
    const PASTES = [
      ["  https://h.test/a/b.zip?x=1  \n", ["https://h.test/a/b.zip?x=1", "b.zip"], null],
      ["http://h.test/", ["http://h.test/", "download"], null],
      ["", null, "Clipboard is empty"],
      [" \n\t ", null, "Clipboard is empty"],
      ["ftp://h.test/a.zip", null, "Clipboard does not contain a valid URL"],
    ];
    for (const [text, want, toast] of PASTES) {
      await page.evaluate((t) => backend.set_clipboard_text(t), text);
      await clearToasts(page);
      await openMenu(page, "#file-list");
      await chooseMenu(page, "Paste URL");
      if (want) await page.waitForFunction(() => document.getElementById("download-overlay").style.display === "flex");
      else await page.waitForFunction(() => document.querySelector("#toast-container .toast"));
      assert.deepStrictEqual([await dialog(), await toasts(page)], [want, toast ? [toast] : []], JSON.stringify(text));
      assert.strictEqual(await menuLabels(page), null, "the menu closed");
      await close();
    }

    const drop = (type, text, target = "#file-list") => page.evaluate(([type, text, target]) => {
      const dt = new DataTransfer();
      dt.setData(type, text);
      const el = document.querySelector(target);
      const over = new DragEvent("dragover", { dataTransfer: dt, bubbles: true, cancelable: true });
      el.dispatchEvent(over);
      const marked = document.getElementById("file-area").classList.contains("drag-over");
      const ev = new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true });
      el.dispatchEvent(ev);
      return { over: over.defaultPrevented, marked, drop: ev.defaultPrevented, after: document.getElementById("file-area").classList.contains("drag-over") };
    }, [type, text, target]);
    // [data type, data, dialog [URL, name] or null]
    const DROPS = [
      ["text/uri-list", "https://h.test/x/a.iso\r\nhttps://h.test/b.iso", ["https://h.test/x/a.iso", "a.iso"]],
      ["text/plain", "  http://h.test/get?id=7  \nsecond line", ["http://h.test/get?id=7", "get"]],
      ["text/plain", "see http://h.test/a.zip", null],
      ["text/uri-list", "file:///tmp/a.txt", null],
    ];
    for (const [type, text, want] of DROPS) {
      assert.deepStrictEqual(await drop(type, text), { over: true, marked: true, drop: true, after: false }, text);
      assert.deepStrictEqual(await dialog(), want, text);
      await close();
    }
    // In the file view the page leaves drops alone.
    await page.click("#downloads-btn");
    await settle(page);
    assert.deepStrictEqual(await drop("text/uri-list", "https://h.test/a.iso"), { over: false, marked: false, drop: false, after: false });
    assert.strictEqual(await dialog(), null);
  } finally {
    await closePage(s);
  }
});

// Runs `body` in the downloads view of a fresh program, with a slow server of a 24 MB file.
async function withSlowDownloads(body) {
  const server = await startRangeServer(crypto.randomBytes(24 * 1048576), { delayMs: 250 });
  const s = await openApp();
  try {
    await enterDownloads(s.page);
    await body(s, server, winPath(s.host.home) + "\\dl");
  } finally {
    await closePage(s);
    server.close();
  }
}

test("downloads view: pause, resume, cancel and clear reach the download manager", () => withSlowDownloads(async (s, server, folder) => {
    const { page } = s;
    await page.evaluate(([u, f]) => backend.start_external_download_fast(u, "big.bin", f),
      [`http://127.0.0.1:${server.address().port}/big.bin`, folder]);
    const status = async (want) => {
      await page.waitForFunction((w) => {
        const ico = document.querySelector("#file-list .dl-row .dl-ico");
        return ico && w.some((c) => ico.classList.contains(c));
      }, want, { timeout: 20000 });
    };
    const press = (label) => page.click(`#file-list .dl-row .dl-actions button:text-is("${label}")`);

    // Live progress: the percentage rises and the detail line carries the figures.
    await page.waitForSelector('#file-list .dl-row button:text-is("Pause")', { timeout: 20000 });
    await page.waitForFunction(() => parseInt(document.querySelector(".dl-pct").textContent, 10) > 0, null, { timeout: 20000 });
    assert.match(await page.textContent(".dl-info"), /MB/);
    assert.match(await page.textContent(".dl-chip"), /^\d+ connections$/);

    await press("Pause");
    await status(["paused"]);
    assert.match(await page.textContent(".dl-info"), /^Paused — [\d.]+ of 24\.0 MB$/);
    await press("Resume");
    await status(["downloading", "starting"]);
    await page.waitForSelector('#file-list .dl-row button:text-is("Pause")');
    await press("Cancel");
    await status(["cancelled"]);
    assert.deepStrictEqual(await page.$$eval(".dl-actions button", (b) => b.map((x) => x.textContent)), ["Retry", "Remove from list"]);
    await press("Retry");
    await status(["downloading", "starting", "queued"]);
    await page.waitForSelector('#file-list .dl-row button:text-is("Cancel")');
    await openMenu(page, "#file-list .dl-row .dl-title");
    await chooseMenu(page, "Cancel");
    await status(["cancelled"]);
    await page.click('.dl-tb-btn:text-is("Clear finished")');
    await page.waitForSelector("#file-list .dl-empty");
    await page.evaluate(() => backend.get_downloads());
    assert.strictEqual(await page.textContent("#sb-items"), "0 downloads", "the host forgot the job");
}));

test("downloads view: a refused download fails visibly, a paused one is partial, a cancelled one leaves nothing", () => withSlowDownloads(async (s, server, folder) => {
    const { page } = s;
    const dir = path.join(s.host.home, "dl");
    const base = `http://127.0.0.1:${server.address().port}`;
    const start = (url, name) => page.evaluate(([u, n, f]) => backend.start_external_download_fast(u, n, f), [url, name, folder]);
    // The drawn row of a file name, once it has one of the statuses.
    const rowOf = async (name, statuses) => {
      const handle = await page.waitForFunction(([n, w]) => {
        const r = Array.from(document.querySelectorAll("#file-list .dl-row"))
          .find((el) => el.querySelector(".dl-title").textContent === n);
        return r && w.some((c) => r.querySelector(".dl-ico").classList.contains(c)) ? r.id.slice(3) : null;
      }, [name, statuses], { timeout: 30000 });
      return drawnRow(page, await handle.jsonValue());
    };
    // Waits until the file is gone (the run removes it as it ends, right after the row changed).
    const gone = async (file) => {
      for (const end = Date.now() + 20000; Date.now() < end; await new Promise((r) => setTimeout(r, 50)))
        if (!fs.existsSync(file)) return true;
      return false;
    };

    // A 404 with an error page: a failed row that says why, Retry offered, nothing saved.
    await start(base + "/missing/report.pdf", "report.pdf");
    const failed = await rowOf("report.pdf", ["failed", "completed"]);
    assert.strictEqual(failed.badge, "failed");
    assert.strictEqual(failed.detail, "Failed — HTTP 404 Not Found");
    assert.deepStrictEqual(failed.buttons, ["Retry", "Delete/ghost"]);
    assert.strictEqual(fs.existsSync(path.join(dir, "report.pdf")), false, "the error page is not saved as the file");
    await clearToasts(page);

    // Paused: the row says how much of the file there is, and the folder lists it as partial.
    await start(base + "/big.bin", "big.bin");
    await page.waitForSelector('#file-list .dl-row button:text-is("Pause")', { timeout: 20000 });
    await page.click('#file-list .dl-row button:text-is("Pause")');
    const paused = await rowOf("big.bin", ["paused"]);
    assert.match(paused.detail, /^Paused — [\d.]+ of 24\.0 MB$/);
    assert.deepStrictEqual(paused.buttons, ["Resume", "Delete/ghost"]);
    assert.ok(fs.existsSync(path.join(dir, "big.bin.oskdl")), "the resume file stays for a resume");
    await page.waitForFunction(() => !__oskeliTest.toggleLock);
    await page.click("#downloads-btn");
    await settle(page);
    await page.evaluate((f) => __oskeliTest.navigateTo(f), folder);
    await settle(page);
    const listed = await page.$eval('#file-list [data-path$="\\\\big.bin"]', (el) =>
      ({ partial: el.classList.contains("partial"), caption: el.querySelector(".file-loc").textContent }));
    assert.deepStrictEqual(listed, { partial: true, caption: "Partial download" });
    await page.evaluate(() => { __oskeliTest.setViewMode("details"); });
    await settle(page);
    const details = await page.$eval('#file-list [data-path$="\\\\big.bin"]', (el) =>
      [el.querySelector(".dc-type").textContent, el.querySelector(".dc-size").textContent]);
    assert.deepStrictEqual(details, ["Partial download", "Partial"]);
    await page.evaluate(() => { __oskeliTest.setViewMode("icons"); });
    await page.waitForFunction(() => !__oskeliTest.toggleLock);
    await enterDownloads(page);

    // Cancelled: no figures left, and neither the file nor its resume file stays.
    await page.click('#file-list .dl-row button:text-is("Resume")');
    await page.waitForSelector('#file-list .dl-row button:text-is("Pause")', { timeout: 20000 });
    await page.waitForFunction(() => Array.from(document.querySelectorAll("#file-list .dl-row .dl-info"))
      .some((el) => /MB\/s/.test(el.textContent)), null, { timeout: 20000 });
    await page.click('#file-list .dl-row button:text-is("Cancel")');
    const cancelled = await rowOf("big.bin", ["cancelled"]);
    assert.strictEqual(cancelled.detail, "Cancelled");
    assert.deepStrictEqual(cancelled.buttons, ["Retry", "Remove from list/ghost"]);
    assert.ok(await gone(path.join(dir, "big.bin")), "the unfinished file is removed");
    assert.strictEqual(fs.existsSync(path.join(dir, "big.bin.oskdl")), false, "and its resume file");
    assert.strictEqual((await rowOf("big.bin", ["cancelled"])).detail, "Cancelled", "no late progress brings the rate back");
    await page.evaluate(() => __oskeliTest.applyLanguage("fa"));
    await page.evaluate(() => backend.get_downloads());
    await settle(page);
    const texts = await page.$$eval("#file-list .dl-row .dl-info", (e) => e.map((x) => x.textContent));
    assert.ok(texts.includes("لغو شد"), texts.join(" | "));
    await page.evaluate(() => __oskeliTest.applyLanguage("en"));
}));

test("a finished download shows its size, date and site and can be fetched again; Ctrl+V adds a copied link", async () => {
  const { makeTempDir } = require("./support/harness");
  const home = makeTempDir("oskeli-home-");
  fs.writeFileSync(path.join(home, ".oskelifile_downloads.json"), JSON.stringify([
    { id: "00000001", name: "a.iso", path: "C:\\d\\a.iso", date: "2026-12-30 09:15:00", url: "https://Mirror.Example.org:8443/x/a.iso?t=1", size: 3145728 },
    { id: "00000002", name: "old.txt", path: "C:\\d\\old.txt", date: "2025-01-01 00:00:00" },
  ], null, 4));
  const s = await openApp({ home });
  try {
    const { page } = s;
    await enterDownloads(page);
    await page.waitForSelector("#dl-00000001 .dl-site");
    const chips = (id) => page.$$eval(`#dl-${id} .dl-chip`, (els) => els.map((e) => e.textContent));
    assert.deepStrictEqual(await chips("00000001"), ["3.0 MB", "2026-12-30 09:15:00", "mirror.example.org"]);
    // An entry kept before links and sizes were: its date only.
    assert.deepStrictEqual(await chips("00000002"), ["2025-01-01 00:00:00"]);
    assert.strictEqual(await page.$eval("#dl-00000001 .dl-info", (e) => e.textContent), "completed", "the detail line is as before");
    await openMenu(page, "#dl-00000001");
    assert.ok((await menuLabels(page)).includes("Download again"));
    await chooseMenu(page, "Download again");
    await page.waitForFunction(() => document.getElementById("download-overlay").style.display === "flex");
    assert.strictEqual(await page.inputValue("#dl-url"), "https://Mirror.Example.org:8443/x/a.iso?t=1");
    await page.evaluate(() => __oskeliTest.closeDownloadOverlay());
    await openMenu(page, "#dl-00000002");
    assert.ok(!(await menuLabels(page)).includes("Download again"), "no link kept: nothing to fetch again");
    await page.keyboard.press("Escape");
    // Ctrl+V in the view opens the dialog with the copied link.
    await page.evaluate(() => backend.set_clipboard_text("https://h.test/files/b.zip"));
    await page.focus("#file-list");
    await page.keyboard.press("Control+v");
    await page.waitForFunction(() => document.getElementById("download-overlay").style.display === "flex");
    assert.strictEqual(await page.inputValue("#dl-url"), "https://h.test/files/b.zip");
  } finally {
    await closePage(s);
  }
});
