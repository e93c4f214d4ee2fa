"use strict";
// Downloads that outlive the program and files checked against their digest, through the real
// program: a paused row comes back after a restart with its progress and resumes; a link's
// sha256 gives a "Verified" row, a wrong one a failed row that says why.
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, openApp } = require("./support/page");
const { startRangeServer } = require("./support/range_server");

test.after(closeBrowser);

async function enterDownloads(page) {
  await page.click("#downloads-btn");
  await page.waitForSelector("#file-list .dl-toolbar");
  await page.waitForFunction(() => !__oskeliTest.toggleLock);
}

function rowState(page, name) {
  return page.evaluate((name) => {
    const el = Array.from(document.querySelectorAll("#file-list .dl-row"))
      .find((r) => r.querySelector(".dl-title").textContent === name);
    if (!el) return null;
    return {
      status: el.querySelector(".dl-ico").className.replace("dl-ico", "").trim(),
      detail: el.querySelector(".dl-info").textContent,
      // A finished row's size, date and site are checked where they are drawn.
      chips: Array.from(el.querySelectorAll(".dl-chip:not(.dl-size, .dl-date, .dl-site)")).map((c) => c.textContent),
      percent: el.querySelector(".dl-pct") ? parseInt(el.querySelector(".dl-pct").textContent, 10) : null,
      buttons: Array.from(el.querySelectorAll(".dl-actions button")).map((b) => b.textContent),
    };
  }, name);
}

async function until(cond, what) {
  for (const end = Date.now() + 20000; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    if (cond()) return;
  }
  assert.fail("never happened: " + what);
}

function waitRow(page, name, status) {
  return page.waitForFunction(([name, status]) => {
    const el = Array.from(document.querySelectorAll("#file-list .dl-row"))
      .find((r) => r.querySelector(".dl-title").textContent === name);
    return el && el.querySelector(".dl-ico").classList.contains(status);
  }, [name, status], { timeout: 30000 });
}

test("a link's sha256 is checked: a match shows Verified, a mismatch a failed row", async () => {
  const payload = crypto.randomBytes(3 * 1048576 + 11);
  const sha256 = crypto.createHash("sha256").update(payload).digest("hex");
  const server = await startRangeServer(payload);
  const url = `http://127.0.0.1:${server.address().port}/file.bin`;
  const link = `oskeli://download?url=${encodeURIComponent(url)}&name=good.bin&sha256=${sha256}`;
  const s = await openApp({ args: [link] });
  try {
    const { page } = s;
    await waitRow(page, "good.bin", "completed");
    const good = await rowState(page, "good.bin");
    assert.deepStrictEqual(good.chips, ["Verified"]);
    assert.strictEqual(fs.readFileSync(path.join(s.host.home, "Downloads", "good.bin")).equals(payload), true);

    const folder = winPath(s.host.home) + "\\dl";
    const wrong = crypto.createHash("sha256").update("another file").digest("hex");
    await page.evaluate(([u, f]) => backend.start_external_download_fast(u, "bad.bin", f), [url + "#sha256=" + wrong, folder]);
    // The file stays, under a name that says what is wrong with it.
    await waitRow(page, "bad (checksum mismatch).bin", "failed");
    const bad = await rowState(page, "bad (checksum mismatch).bin");
    assert.strictEqual(bad.detail, "Checksum does not match");
    assert.deepStrictEqual(bad.chips, []);
    assert.deepStrictEqual(bad.buttons, ["Retry", "Delete"]);
    assert.strictEqual(fs.statSync(path.join(s.host.home, "dl", "bad (checksum mismatch).bin")).size, payload.length);
    assert.ok(!fs.existsSync(path.join(s.host.home, "dl", "bad.bin")));
  } finally {
    await closePage(s);
    server.close();
  }
});

test("a paused download comes back after a restart with its progress and resumes", async () => {
  const payload = crypto.randomBytes(12 * 1048576);
  const server = await startRangeServer(payload, { delayMs: 200 });
  const url = `http://127.0.0.1:${server.address().port}/big.bin`;
  let s = await openApp();
  const home = s.host.home;
  try {
    await enterDownloads(s.page);
    await s.page.evaluate(([u, f]) => backend.start_external_download_fast(u, "big.bin", f), [url, winPath(home) + "\\dl"]);
    await s.page.waitForSelector('#file-list .dl-row button:text-is("Pause")', { timeout: 20000 });
    await s.page.waitForFunction(() => parseInt(document.querySelector(".dl-pct").textContent, 10) > 0, null, { timeout: 20000 });
    await s.page.click('#file-list .dl-row button:text-is("Pause")');
    await waitRow(s.page, "big.bin", "paused");
    // The paused run has stopped once its resume file records the bytes it wrote.
    const partFile = path.join(home, "dl", "big.bin.oskdl");
    const recorded = () => {
      try { return JSON.parse(fs.readFileSync(partFile, "utf8")).segs.reduce((n, g) => n + g.done, 0); } catch (e) { return 0; }
    };
    await until(() => recorded() > 0, "the resume file records the paused run's bytes");
    await closePage(s);

    s = await openApp({ home });
    await enterDownloads(s.page);
    await waitRow(s.page, "big.bin", "paused");
    const restored = await rowState(s.page, "big.bin");
    assert.ok(restored.percent > 0 && restored.percent < 100, "progress from the resume file: " + restored.percent);
    assert.match(restored.detail, /^Paused — [\d.]+ of 12\.0 MB$/);
    assert.deepStrictEqual(restored.buttons, ["Resume", "Delete"]);

    server.delayMs = 0;
    const before = server.requests.length;
    await s.page.click('#file-list .dl-row button:text-is("Resume")');
    await waitRow(s.page, "big.bin", "completed");
    assert.strictEqual(fs.readFileSync(path.join(home, "dl", "big.bin")).equals(payload), true);
    assert.deepStrictEqual((await rowState(s.page, "big.bin")).chips, []);
    // The resumed run asked only for the bytes the first one had not fetched. Ranges split in
    // flight overlap the request they were split from, so the bytes are counted once each.
    const spans = server.requests.slice(before).filter((r) => r.method === "GET" && r.range !== "bytes=0-0")
      .map((r) => /^bytes=(\d+)-(\d+)$/.exec(r.range)).map((m) => [Number(m[1]), Number(m[2]) + 1])
      .sort((a, b) => a[0] - b[0]);
    let asked = 0, reach = 0;
    for (const [from, to] of spans) {
      if (to > reach) asked += to - Math.max(from, reach);
      reach = Math.max(reach, to);
    }
    assert.ok(asked > 0 && asked < payload.length, "bytes asked for after the restart: " + asked);
  } finally {
    await closePage(s);
    server.close();
  }
});

test("a checksum typed into the add-download dialog is checked when the download ends", async () => {
  const payload = crypto.randomBytes(2 * 1048576 + 3);
  const sha1 = crypto.createHash("sha1").update(payload).digest("hex");
  const server = await startRangeServer(payload);
  const url = `http://127.0.0.1:${server.address().port}/file.bin`;
  const s = await openApp();
  try {
    const { page } = s;
    await enterDownloads(page);
    const fill = async (name, sum) => {
      await page.click('.dl-tb-btn[data-act="add"]');
      await page.waitForSelector("#download-overlay", { state: "visible" });
      assert.strictEqual(await page.inputValue("#dl-checksum"), "", "every opening starts without a checksum");
      await page.fill("#dl-url", url);
      await page.fill("#dl-filename", name);
      await page.fill("#dl-checksum", sum);
      await page.click("#dl-confirm-btn");
    };
    // Not a checksum: the dialog stays open and says so.
    await fill("x.bin", "12345");
    assert.strictEqual(await page.textContent("#dl-checksum-error"), "Not a SHA-256, SHA-1 or MD5 checksum (hex digits)");
    assert.ok(await page.isVisible("#download-overlay"));
    await page.click('#download-overlay [data-close="download"]');

    await fill("sha1.bin", "SHA-1: " + sha1.toUpperCase());
    await waitRow(page, "sha1.bin", "completed");
    assert.deepStrictEqual((await rowState(page, "sha1.bin")).chips, ["Verified"]);

    await fill("md5.bin", crypto.createHash("md5").update("another file").digest("hex"));
    await waitRow(page, "md5 (checksum mismatch).bin", "failed");
    assert.strictEqual((await rowState(page, "md5 (checksum mismatch).bin")).detail, "Checksum does not match");
  } finally {
    await closePage(s);
    server.close();
  }
});
