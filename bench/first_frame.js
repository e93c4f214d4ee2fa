// Opening a large folder in browser mode, side by side with `find FOLDER -printf` (one status call
// per entry, as the listing) and `LC_ALL=C ls -l` of the same folder, interleaved in one run on a
// warm cache. Per round:
//  - find and ls -l FOLDER > /dev/null, from start to exit;
//  - navigateTo(FOLDER) in the page, from the call to the first frame that shows entries (drawn
//    from the listing's first part when it comes in parts) and to the frame that shows the whole
//    listing (the frame after the directory_listing handler has drawn, once the browser has
//    produced it), split into call -> signal at window.__emit, handler, and the wait for the frame.
// Then the host's peak memory (VmHWM), after the listing is drawn the scrolling frame rate, and the
// page's script heap once the listing is parsed and its garbage collected.
//   node bench/first_frame.js [COUNT=100000] [ROUNDS=7] [VIEW=icons]
// The folder is bench/make_folder.py's, kept under $TMPDIR/oskeli-bench/fCOUNT for later runs.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const os = require("node:os");
const { spawnSync } = require("node:child_process");
const { openPage, closePage, closeBrowser } = require("../tests/e2e/support/harness");
const { winPath, settle } = require("../tests/e2e/support/page");
const { scrollFps } = require("./support/large_folder");
const { benchFolder, timeLs, timeFind, median, span, peakMemoryMiB } = require("./support/side_by_side");

const COUNT = Number(process.argv[2] || 100000);
const ROUNDS = Number(process.argv[3] || 7);
const VIEW = process.argv[4] || "icons";

// Marks the moment the listing signal reaches the page and, once its handler has drawn, waits for
// the frame: requestAnimationFrame runs before the frame is painted, the task after it runs once
// the frame is out.
function traceListing() {
  // Connected after the page's own: runs once the page has drawn the first part's entries.
  backend.directory_listing.connectFirstPart(() => {
    if (__oskeliTest.entryCount() === 0 || window.__firstFrameAt) return;
    requestAnimationFrame(() => setTimeout(() => { window.__firstFrameAt = window.__firstFrameAt || performance.now(); }, 0));
  });
  const emit = window.__emit;
  window.__emit = function (name) {
    if (name === "directory_listing") window.__listingAt = performance.now();
    const r = emit.apply(this, arguments);
    if (name === "directory_listing") {
      window.__drawnAt = performance.now();
      const done = window.__onFrame;
      window.__onFrame = null;
      if (done) requestAnimationFrame(() => setTimeout(done, 0));
    }
    return r;
  };
}

function timeOpen(page, folder) {
  return page.evaluate((folder) => new Promise((resolve) => {
    const t0 = performance.now();
    window.__firstFrameAt = 0;
    window.__onFrame = () => {
      const t1 = performance.now();
      const first = window.__firstFrameAt && window.__firstFrameAt < t1 ? window.__firstFrameAt : t1;
      resolve({
        callToFirst: first - t0, callToFrame: t1 - t0, callToSignal: window.__listingAt - t0,
        handler: window.__drawnAt - window.__listingAt, toFrame: t1 - window.__drawnAt, count: __oskeliTest.entryCount(),
      });
    };
    __oskeliTest.navigateTo(folder);
  }), folder);
}

(async () => {
  const folder = benchFolder(COUNT);
  const s = await openPage();
  try {
    const { page } = s;
    page.on("crash", () => console.log("page crashed"));
    await page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; });
    await settle(page);
    await page.evaluate(traceListing);
    await page.evaluate((m) => __oskeliTest.setViewMode(m), VIEW);
    timeLs(folder);
    timeFind(folder);
    await timeOpen(page, winPath(folder));  // warm-up
    const firsts = [], ours = [], ls = [], finds = [];
    for (let r = 0; r < ROUNDS; r++) {
      const l = timeLs(folder);
      const f = timeFind(folder);
      const t = await timeOpen(page, winPath(folder));
      ls.push(l);
      finds.push(f);
      firsts.push(t.callToFirst);
      ours.push(t.callToFrame);
      console.log(`round ${r + 1}: call->first entries ${t.callToFirst.toFixed(0)} ms, call->whole listing ${t.callToFrame.toFixed(0)} ms ` +
        `(call->signal ${t.callToSignal.toFixed(0)}, handler ${t.handler.toFixed(0)}, ->frame ${t.toFrame.toFixed(0)}; ${t.count} entries), ` +
        `find -printf ${f.toFixed(0)} ms, ls -l ${l.toFixed(0)} ms`);
    }
    const m1 = median(firsts), mo = median(ours), mf = median(finds), ml = median(ls);
    console.log(`browser mode, ${COUNT} entries, ${VIEW}: median (min-max) call->first frame ${m1.toFixed(0)} (${span(firsts)}) ms, ` +
      `whole listing ${mo.toFixed(0)} (${span(ours)}) ms; find -printf ${mf.toFixed(0)} (${span(finds)}) ms, ls -l ${ml.toFixed(0)} (${span(ls)}) ms`);
    console.log(`ratio to find -printf: first frame ${(m1 / mf).toFixed(2)}x, whole listing ${(mo / mf).toFixed(2)}x; whole listing to ls -l ${(mo / ml).toFixed(2)}x`);
    console.log(`host peak memory ${peakMemoryMiB(s.host.proc.pid)} MiB`);
    const f = await scrollFps(page, 3);
    console.log(`scrolling: ${f.fps.toFixed(1)} frames/s, p95 frame ${f.p95FrameMs.toFixed(1)} ms, worst ${f.worstMs.toFixed(1)} ms`);
    // What the page holds for the listing: its script heap once the listing is parsed to its end
    // and the garbage is collected.
    await page.waitForFunction(() => __oskeliTest.listingParsed(), null, { timeout: 120000 });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("HeapProfiler.collectGarbage");
    const heap = await cdp.send("Runtime.getHeapUsage");
    console.log(`page script heap ${(heap.usedSize / 1048576).toFixed(0)} MiB after the listing is parsed and the garbage collected`);
  } finally {
    await closePage(s);
    await closeBrowser();
  }
})();
