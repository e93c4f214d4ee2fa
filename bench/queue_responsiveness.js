// How the downloads view holds up with a long queue: N downloads (default 100) added while the
// queue is held, then released with three running against a slow loopback server. The page
// (Chromium, browser mode) times get_version answers every 20 ms and the redraws of the list,
// and the jobs file's writes are counted by its changes on disk.
// Run by hand after a build:  node bench/queue_responsiveness.js [downloads=100] [seconds=10]
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const crypto = require("node:crypto");
const { openPage, closePage, closeBrowser, makeTempDir } = require("../tests/e2e/support/harness");
const { winPath, settle } = require("../tests/e2e/support/page");
const { startRangeServer } = require("../tests/e2e/support/range_server");

const N = Number(process.argv[2] || 100);
const SECONDS = Number(process.argv[3] || 10);

function pct(list, p) {
  const s = list.slice().sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(p * s.length))] : 0;
}

(async () => {
  const server = await startRangeServer(crypto.randomBytes(16 * 1048576), { delayMs: 50 });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const home = makeTempDir("oskeli-home-");
  const folder = winPath(makeTempDir("oskeli-dl-"));
  const s = await openPage({ home });
  const { page } = s;
  try {
    await page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; }, null, { timeout: 20000 });
    await settle(page);
    await page.click("#downloads-btn");
    await page.waitForSelector("#file-list .dl-toolbar");
    await page.evaluate(() => backend.set_queue_held(true));
    const t0 = Date.now();
    await page.evaluate(async ([base, folder, n]) => {
      for (let i = 0; i < n; i++) await backend.start_external_download_fast(base + "f" + i + ".bin", "f" + i + ".bin", folder);
    }, [base, folder, N]);
    const addMs = Date.now() - t0;
    await page.waitForFunction((n) => document.querySelectorAll(".dl-row").length === n, N, { timeout: 60000 });

    const jobsFile = path.join(home, ".oskelifile_download_jobs.json");
    let writes = 0, last = "";
    const watch = setInterval(() => {
      let m = "";
      try { m = String(fs.statSync(jobsFile).mtimeMs); } catch (e) { m = ""; }
      if (m !== last) { writes++; last = m; }
    }, 5);
    await page.evaluate(() => {
      window.__draws = [];
      const draw = __oskeliTest.displayDownloads;
      window.displayDownloads = function (json) {
        const t = performance.now();
        draw(json);
        window.__draws.push(performance.now() - t);
      };
      backend.downloads_list_updated.connect((j) => {});
      backend.set_queue_held(false);
    });
    const times = await page.evaluate((ms) => new Promise((resolve) => {
      const times = [], end = performance.now() + ms;
      const once = () => {
        if (performance.now() > end) { resolve(times); return; }
        const t = performance.now();
        backend.get_version().then(() => { times.push(performance.now() - t); setTimeout(once, 20); });
      };
      once();
    }), SECONDS * 1000);
    clearInterval(watch);
    const draws = await page.evaluate(() => window.__draws);
    console.log(`${N} downloads added in ${addMs} ms (${(addMs / N).toFixed(1)} ms each)`);
    console.log(`calls while the queue runs: p50 ${pct(times, 0.5).toFixed(1)} ms, p95 ${pct(times, 0.95).toFixed(1)} ms, ` +
      `max ${Math.max(...times).toFixed(1)} ms over ${times.length} calls`);
    console.log(`list redraws: ${draws.length}, p95 ${pct(draws, 0.95).toFixed(1)} ms; jobs file writes seen: ${writes} in ${SECONDS} s`);
  } finally {
    await closePage(s);
    await closeBrowser();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
