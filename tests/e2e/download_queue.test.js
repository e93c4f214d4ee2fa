"use strict";
// The queue and the speed limits through the real program: the speed dialog saves the limit and
// the number of downloads at once, a row's own limit shows as a chip, Start now, Move down and
// dragging change what runs and in which order, Stop all / Start all hold and release the queue,
// and the order comes back after a restart.
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, openApp, openMenu, chooseMenu } = require("./support/page");
const { startRangeServer } = require("./support/range_server");

test.after(closeBrowser);

async function enterDownloads(page) {
  await page.click("#downloads-btn");
  await page.waitForSelector("#file-list .dl-toolbar");
  await page.waitForFunction(() => !__oskeliTest.toggleLock);
}

// Names and statuses of the drawn rows, top to bottom.
function drawn(page) {
  return page.$$eval("#file-list .dl-row", (els) => els.map((el) =>
    el.querySelector(".dl-title").textContent + ":" + el.querySelector(".dl-ico").className.replace("dl-ico", "").trim()));
}

function waitDrawn(page, want) {
  return page.waitForFunction((want) => {
    const rows = Array.from(document.querySelectorAll("#file-list .dl-row")).map((el) =>
      el.querySelector(".dl-title").textContent + ":" + el.querySelector(".dl-ico").className.replace("dl-ico", "").trim());
    return JSON.stringify(rows) === JSON.stringify(want);
  }, want, { timeout: 30000 }).catch(async () => assert.deepStrictEqual(await drawn(page), want));
}

function config(page) {
  return page.evaluate(() => new Promise((r) => backend.get_config((t) => r(JSON.parse(t)))));
}

function rowOf(page, name) {
  return page.evaluate((name) => {
    const el = Array.from(document.querySelectorAll("#file-list .dl-row"))
      .find((r) => r.querySelector(".dl-title").textContent === name);
    return el ? "#dl-" + el.dataset.id : null;
  }, name);
}

test("the speed dialog, a row's own limit, and the queue's order, Start now and Stop all", async () => {
  // Slow enough that nothing finishes while the test looks.
  const server = await startRangeServer(crypto.randomBytes(12 * 1048576), { delayMs: 1000 });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const home = makeTempDir("oskeli-home-");
  const folder = winPath(makeTempDir("oskeli-dl-"));
  let s = await openApp({ home });
  try {
    let { page } = s;
    await enterDownloads(page);

    // All downloads: 1 MB/s, one at a time.
    await page.click('.dl-tb-btn[data-act="speed"]');
    await page.waitForSelector("#dl-limit-modal", { state: "visible" });
    assert.strictEqual(await page.inputValue("#dl-max-active"), "3", "the default");
    assert.ok(await page.isDisabled("#dl-limit-value"), "no limit yet");
    await page.check("#dl-limit-on");
    await page.fill("#dl-limit-value", "0");
    await page.click("#dl-limit-apply-btn");
    assert.strictEqual(await page.textContent("#dl-limit-error"), "Enter a speed above 0");
    await page.fill("#dl-limit-value", "1");
    await page.selectOption("#dl-limit-unit", String(1048576));
    await page.fill("#dl-max-active", "1");
    await page.click("#dl-limit-apply-btn");
    await page.waitForSelector("#dl-limit-modal", { state: "hidden" });
    await page.waitForFunction(() => document.querySelector(".dl-speed-text").textContent === "1 MB/s");
    const c = await config(page);
    assert.deepStrictEqual([c.download_speed_limit, c.max_active_downloads], [1048576, 1]);

    for (const n of ["a.bin", "b.bin", "c.bin"]) {
      await page.evaluate(([u, n, f]) => backend.start_external_download_fast(u, n, f), [base + n, n, folder]);
    }
    await waitDrawn(page, ["a.bin:downloading", "b.bin:queued", "c.bin:queued"]);

    // Move b.bin down: c.bin is next in line.
    await openMenu(page, (await rowOf(page, "b.bin")) + " .dl-title");
    await chooseMenu(page, "Move down");
    await waitDrawn(page, ["a.bin:downloading", "c.bin:queued", "b.bin:queued"]);

    // Dragged by its handle onto the top half of c.bin, b.bin goes back before it.
    await page.hover((await rowOf(page, "b.bin")) + " .dl-title");
    await page.dragAndDrop((await rowOf(page, "b.bin")) + " .dl-handle", (await rowOf(page, "c.bin")) + " .dl-title",
      { targetPosition: { x: 5, y: 2 } });
    await waitDrawn(page, ["a.bin:downloading", "b.bin:queued", "c.bin:queued"]);

    // A row's own limit.
    await openMenu(page, (await rowOf(page, "c.bin")) + " .dl-title");
    await chooseMenu(page, "Speed limit…");
    await page.waitForSelector("#dl-limit-modal", { state: "visible" });
    assert.strictEqual(await page.textContent("#dl-limit-for"), "c.bin");
    assert.ok(!(await page.isVisible("#dl-max-active")), "only the dialog for all downloads sets how many run");
    await page.check("#dl-limit-on");
    await page.fill("#dl-limit-value", "256");
    await page.selectOption("#dl-limit-unit", "1024");
    await page.click("#dl-limit-apply-btn");
    await page.waitForSelector(`${await rowOf(page, "c.bin")} .dl-own-limit`);
    assert.strictEqual(await page.textContent(`${await rowOf(page, "c.bin")} .dl-own-limit`), "≤ 256 KB/s");

    // Start now passes the one-at-a-time limit.
    await page.click(`${await rowOf(page, "c.bin")} button[data-act="startnow"]`);
    await waitDrawn(page, ["a.bin:downloading", "b.bin:queued", "c.bin:downloading"]);

    // Stop all pauses what runs and starts nothing; Start all lets it run again.
    await page.click(".dl-hold-btn");
    await waitDrawn(page, ["a.bin:paused", "b.bin:queued", "c.bin:paused"]);
    await page.waitForFunction(() => document.querySelector(".dl-hold-btn").textContent === "Start all");
    await page.click(".dl-hold-btn");
    await page.waitForFunction(() => document.querySelector(".dl-hold-btn").textContent === "Stop all");
    await page.waitForFunction(() => __oskeliTest.currentDlItems.filter((r) => r.status === "downloading").length >= 1);

    // Stopped again and the program restarted: the same order, the limits kept.
    await page.click(".dl-hold-btn");
    await page.waitForFunction(() => __oskeliTest.currentDlItems.every((r) => r.status === "paused" || r.status === "queued"));
    await closePage(s);
    s = await openApp({ home });
    page = s.page;
    await enterDownloads(page);
    await page.waitForFunction(() => document.querySelectorAll("#file-list .dl-row").length === 3);
    assert.deepStrictEqual((await drawn(page)).map((r) => r.split(":")[0]), ["a.bin", "b.bin", "c.bin"]);
    await page.waitForSelector(`${await rowOf(page, "c.bin")} .dl-own-limit`);
    await page.waitForFunction(() => document.querySelector(".dl-speed-text").textContent === "1 MB/s");
  } finally {
    await closePage(s);
    server.close();
  }
});
