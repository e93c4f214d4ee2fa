// Tabs on large folders in Chromium through browser mode:
//  - opening a folder of N entries in a tab: navigateTo to the first frame, as page_large_folder.js
//    times it without tabs,
//  - switching between two tabs that hold such folders: the key to the first frame (the held
//    entries are drawn; the folder is listed again only when its change stamp moved, which it
//    does not here: the switches that listed are counted),
//  - the page's JavaScript heap with one and with ten such tabs open.
// Run by hand after a build:  node bench/tab_switch.js [entries]
"use strict";
const fs = require("node:fs");
const { openPage, closePage, closeBrowser } = require("../tests/e2e/support/harness");
const { winPath, settle } = require("../tests/e2e/support/page");
const { makeFlatFolder } = require("./support/large_folder");

const N = Number(process.argv[2] || 100000);
const RUNS = 5;

function median(xs) { const s = xs.slice().sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; }

// Resolves at the frame after `act` ran; `listed` also waits for the next listing to be drawn.
function timeToFrame(page, act, listed) {
  return page.evaluate(([act, listed]) => new Promise((resolve) => {
    const t0 = performance.now();
    let frameAt = 0;
    const done = () => { if (frameAt && (!listed || window.__relisted)) resolve({ frame: frameAt - t0, relist: performance.now() - t0 }); };
    window.__relisted = false;
    if (listed) backend.directory_listing.connect(function once() { requestAnimationFrame(() => { window.__relisted = true; done(); }); });
    if (act === "open") __oskeliTest.navigateTo(window.__benchFolder);
    else document.dispatchEvent(new KeyboardEvent("keydown", { key: act, code: "Digit" + act, ctrlKey: true, bubbles: true }));
    requestAnimationFrame(() => { frameAt = performance.now(); done(); });
  }), [act, listed]);
}

async function heapMb(page, cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "JSHeapUsedSize").value / 1048576;
}

// The whole listing is in (the first part of a large one is drawn before the rest comes).
async function parsed(page) {
  await page.waitForFunction((n) => __oskeliTest.listingParsed() && __oskeliTest.entryCount() >= n, N, { timeout: 120000 });
  await settle(page);
}

(async () => {
  const a = makeFlatFolder(N);
  const b = makeFlatFolder(N);
  // Dated back, as folders left alone are: one written in the last two seconds is always listed again.
  const past = new Date(Date.now() - 3600 * 1000);
  for (const d of [a, b]) fs.utimesSync(d, past, past);
  const s = await openPage();
  try {
    const { page } = s;
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    await page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; });
    await settle(page);
    const empty = await heapMb(page, cdp);
    const opens = [];
    for (let r = 0; r < RUNS; r++) {
      await page.evaluate((f) => { window.__benchFolder = f; }, winPath(r % 2 ? b : a));
      opens.push((await timeToFrame(page, "open", true)).relist);
      await parsed(page);
    }
    console.log(`open a ${N}-entry folder: navigateTo -> first frame, median ${median(opens).toFixed(0)} ms`);
    await page.evaluate((f) => __oskeliTest.navigateTo(f), winPath(a));
    await parsed(page);
    const oneTab = await heapMb(page, cdp);
    await page.keyboard.press("Control+t");
    await page.evaluate((f) => __oskeliTest.navigateTo(f), winPath(b));
    await parsed(page);
    await page.evaluate(() => {
      const host = window.b_list_directory;
      window.__listings = 0;
      window.b_list_directory = function (...args) { window.__listings++; return host.apply(this, args); };
    });
    const frames = [];
    for (let r = 0; r < RUNS * 2; r++) {
      const t = await timeToFrame(page, r % 2 ? "2" : "1", false);
      frames.push(t.frame);
      await parsed(page);
    }
    const listed = await page.evaluate(() => window.__listings);
    console.log(`switch between two ${N}-entry tabs: key -> first frame, median ${median(frames).toFixed(0)} ms (worst ${Math.max(...frames).toFixed(0)}); ${listed} of ${RUNS * 2} switches listed the folder again`);
    for (let i = 2; i < 10; i++) {
      await page.keyboard.press("Control+t");
      await parsed(page);
    }
    const tenTabs = await heapMb(page, cdp);
    const perListing = oneTab - empty;
    console.log(`JS heap: no folder ${empty.toFixed(1)} MB, one ${N}-entry tab ${oneTab.toFixed(1)} MB, ten such tabs ${tenTabs.toFixed(1)} MB ` +
      `(${((tenTabs - empty) / perListing).toFixed(1)} listings' worth; one listing's store ${perListing.toFixed(1)} MB)`);
  } finally {
    await closePage(s);
    await closeBrowser();
    for (const d of [a, b]) fs.rmSync(d, { recursive: true, force: true });
  }
})();
