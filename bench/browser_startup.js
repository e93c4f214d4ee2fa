// Browser-mode start-up: from launching the program with --serve to the first frame that shows the
// start-up listing in a browser that is already open (Debian's Chromium), ROUNDS times with a
// fresh profile folder each. The page is opened as soon as the program prints its address. Per
// round: the address printed, the page's own start (its navigation), its scripts run
// (DOMContentLoaded) and the first listing drawn (the frame after an entry is in the file list
// and the loading screen gone), all from the launch, by the wall clock of this process and the page.
// FOLDER (optional) is passed as the start-up argument; without it the page opens its first drive.
//   node bench/browser_startup.js [ROUNDS=7] [FOLDER]
"use strict";
const { startHost, closeBrowser } = require("../tests/e2e/support/harness");
const { chromium } = require("playwright-core");
const { median } = require("./support/side_by_side");

const ROUNDS = Number(process.argv[2] || 7);
const FOLDER = process.argv[3];

// Runs before the page's own scripts: notes when the first listing is drawn (the app shown, an
// entry in the file list, then a frame and the task after it).
function watchFirstListing() {
  function afterFrame(f) { requestAnimationFrame(() => setTimeout(f, 0)); }
  function shown() {
    const app = document.getElementById("app");
    const overlay = document.getElementById("loading-overlay");
    return app && app.style.display === "grid" && (!overlay || overlay.style.display === "none") &&
      document.querySelector("#file-list .file-item, #file-list .details-row") !== null;
  }
  document.addEventListener("DOMContentLoaded", () => { window.__scriptsAt = performance.timeOrigin + performance.now(); });
  (function poll() {
    if (!shown()) { setTimeout(poll, 2); return; }
    afterFrame(() => { window.__listingAt = performance.timeOrigin + performance.now(); });
  })();
}

(async () => {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium", headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
  });
  const rows = { url: [], nav: [], scripts: [], listing: [] };
  try {
    for (let r = 0; r <= ROUNDS; r++) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
      await context.addInitScript(watchFirstListing);
      const page = await context.newPage();
      const launch = Date.now();
      const host = await startHost({ args: FOLDER ? [FOLDER] : [] });
      const urlAt = Date.now();
      await page.goto(host.url, { waitUntil: "commit" });
      await page.waitForFunction(() => window.__listingAt !== undefined, null, { timeout: 20000, polling: 5 });
      const t = await page.evaluate(() => ({ nav: performance.timeOrigin, scripts: window.__scriptsAt, listing: window.__listingAt }));
      await context.close();
      await host.stop();
      const got = { url: urlAt - launch, nav: t.nav - launch, scripts: t.scripts - launch, listing: t.listing - launch };
      if (r === 0) { console.log(`warm-up: first listing ${got.listing.toFixed(0)} ms`); continue; }
      for (const k of Object.keys(rows)) rows[k].push(got[k]);
      console.log(`round ${r}: address printed ${got.url.toFixed(0)} ms, page started ${got.nav.toFixed(0)} ms, ` +
        `scripts run ${got.scripts.toFixed(0)} ms, first listing drawn ${got.listing.toFixed(0)} ms`);
    }
    console.log(`browser-mode start-up: median address ${median(rows.url).toFixed(0)} ms, page started ${median(rows.nav).toFixed(0)} ms, ` +
      `scripts run ${median(rows.scripts).toFixed(0)} ms, first listing drawn ${median(rows.listing).toFixed(0)} ms`);
  } finally {
    await browser.close();
    await closeBrowser();
  }
})();
