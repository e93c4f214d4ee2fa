// Times the page on a 100,000-entry folder in Chromium through browser mode:
//  - from the directory_listing signal reaching the page to the first frame drawn (warm runs),
//  - the whole round trip from navigateTo to that frame,
//  - the frame rate while scrolling the icon and details views.
// Run by hand after a build:  node bench/page_large_folder.js [entries]
"use strict";
const fs = require("node:fs");
const { openPage, closePage, closeBrowser } = require("../tests/e2e/support/harness");
const { winPath, settle } = require("../tests/e2e/support/page");
const { makeFlatFolder, scrollFps } = require("./support/large_folder");

const N = Number(process.argv[2] || 100000);
const RUNS = 5;

// Notes when the listing signal reaches the page, and asks for a frame once it is drawn.
function traceListing() {
  const emit = window.__emit;
  window.__emit = function (name) {
    if (name === "directory_listing") window.__listingAt = performance.now();
    return emit.apply(this, arguments);
  };
  backend.directory_listing.connect(function () {
    const done = window.__onDrawn;
    window.__onDrawn = null;
    if (done) requestAnimationFrame(done);
  });
}

async function timeListing(page, folder) {
  return page.evaluate((folder) => new Promise((resolve) => {
    const t0 = performance.now();
    window.__onDrawn = () => {
      const t1 = performance.now();
      resolve({ signalToFrame: t1 - window.__listingAt, callToFrame: t1 - t0, drawn: document.querySelectorAll("#file-list [data-index]").length });
    };
    __oskeliTest.navigateTo(folder);
  }), folder);
}

(async () => {
  const root = makeFlatFolder(N);
  const s = await openPage();
  try {
    const { page } = s;
    page.on("crash", () => console.log("page crashed"));
    s.host.exited.then((e) => console.log("host exited", JSON.stringify(e)));
    await page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; });
    await settle(page);
    await page.evaluate(traceListing);
    const folder = winPath(root);
    for (const mode of ["icons", "details"]) {
      await page.evaluate((m) => __oskeliTest.setViewMode(m), mode);
      for (let r = 0; r < RUNS; r++) {
        const t = await timeListing(page, folder);
        console.log(`${mode} run ${r + 1}: signal->frame ${t.signalToFrame.toFixed(0)} ms, navigateTo->frame ${t.callToFrame.toFixed(0)} ms, ${t.drawn} elements drawn`);
      }
      const f = await scrollFps(page, 3);
      console.log(`${mode} scrolling: ${f.fps.toFixed(1)} frames/s, p95 frame ${f.p95FrameMs.toFixed(1)} ms, worst ${f.worstMs.toFixed(1)} ms`);
    }
  } finally {
    await closePage(s);
    await closeBrowser();
    fs.rmSync(root, { recursive: true, force: true });
  }
})();
