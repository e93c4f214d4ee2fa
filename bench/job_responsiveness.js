// How quickly the host answers while a file job runs: the page (Chromium, browser mode) calls
// get_version every 20 ms and times each answer, first idle, then during a paste job that copies
// a tree of many small files and one large file into the folder the page shows (so the live
// folder announces changes and the page lists the folder again, as it does for a user).
// With FLAT=1 the small files and the large one are pasted as one selection, straight into the
// folder shown, which then grows by thousands of entries while the page keeps listing it.
// Run by hand after a build:  [TRACE=1] [FLAT=1] node bench/job_responsiveness.js [small files=20000] [large MiB=1024]
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { openPage, closePage, closeBrowser, makeTempDir } = require("../tests/e2e/support/harness");
const { winPath, settle } = require("../tests/e2e/support/page");

const SMALL = Number(process.argv[2] || 20000);
const LARGE_MIB = Number(process.argv[3] || 1024);
const TRACE = process.env.TRACE === "1";
const FLAT = process.env.FLAT === "1";
const IDLE_MS = 3000;

// The source is built once under $TMPDIR/oskeli-bench and kept.
function makeSource() {
  const src = path.join(process.env.TMPDIR || "/tmp", "oskeli-bench", `jobs-${SMALL}-${LARGE_MIB}`);
  if (fs.existsSync(path.join(src, "large.bin"))) return src;
  const chunk = Buffer.alloc(16 * 1024, 7);
  for (let i = 0; i < SMALL; i++) {
    const dir = path.join(src, "d" + Math.floor(i / 500));
    if (i % 500 === 0) fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, "f" + i + ".bin"), chunk);
  }
  const big = fs.openSync(path.join(src, "large.bin"), "w");
  const mib = Buffer.alloc(1 << 20, 3);
  for (let i = 0; i < LARGE_MIB; i++) fs.writeSync(big, mib);
  fs.closeSync(big);
  return src;
}

// Every file of the source, for a paste that puts them side by side.
function flatSources(src) {
  const out = [path.join(src, "large.bin")];
  for (const d of fs.readdirSync(src)) {
    if (d === "large.bin") continue;
    for (const f of fs.readdirSync(path.join(src, d))) out.push(path.join(src, d, f));
  }
  return out;
}

// Calls get_version every 20 ms until stop() holds; resolves the answer times in ms.
function sample(stopExpr) {
  return new Promise((resolve) => {
    const times = [];
    const stop = new Function("return " + stopExpr);
    const once = () => {
      if (stop()) { resolve(times); return; }
      const t0 = performance.now();
      backend.get_version().then(() => {
        times.push(performance.now() - t0);
        setTimeout(once, 20);
      });
    };
    once();
  });
}

// TRACE=1: every signal and every call but get_version, with its time, and slow answers.
function traceBridge() {
  window.__trace = [];
  const t0 = performance.now();
  const note = (text) => window.__trace.push((performance.now() - t0).toFixed(0).padStart(6) + " " + text);
  const emit = window.__emit;
  window.__emit = function (name) { note("signal " + name); return emit.apply(this, arguments); };
  for (const name of Object.keys(backend)) {
    const f = backend[name];
    if (typeof f !== "function" || name === "get_version") continue;
    backend[name] = function () {
      const t = performance.now();
      const r = f.apply(this, arguments);
      note("call " + name);
      if (r && r.then) r.then(() => note("answer " + name + " " + (performance.now() - t).toFixed(1) + " ms"));
      return r;
    };
  }
  for (const name of ["onFileJobProgress", "onFileJobDone", "onDirectoryListing", "onFolderChanged"]) {
    const f = window[name];
    if (typeof f !== "function") continue;
    window[name] = function () {
      const t = performance.now();
      const r = f.apply(this, arguments);
      note("page " + name + " " + (performance.now() - t).toFixed(1) + " ms");
      return r;
    };
  }
  const gv = backend.get_version;
  backend.get_version = function () {
    const t = performance.now();
    return gv.apply(this, arguments).then((v) => { const d = performance.now() - t; if (d > 20) note("slow get_version " + d.toFixed(1) + " ms"); return v; });
  };
}

function summary(label, times) {
  const s = times.slice().sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  const over = s.filter((t) => t > 100).length;
  // A job over before the first call was timed (a tiny tree): nothing to sum up.
  if (s.length === 0) { console.log(`${label}: 0 calls`); return; }
  console.log(`${label}: ${s.length} calls, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, ` +
    `max ${s[s.length - 1].toFixed(1)} ms, over 100 ms: ${over}`);
}

(async () => {
  const root = makeTempDir("oskeli-bench-jobs-");
  const src = makeSource();
  const dest = path.join(root, "dest");
  fs.mkdirSync(dest);
  const s = await openPage();
  try {
    const { page } = s;
    await page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; });
    await settle(page);
    if (TRACE) await page.evaluate(traceBridge);
    await page.evaluate((p) => __oskeliTest.navigateTo(p), winPath(dest));
    await settle(page);
    await page.evaluate((ms) => { window.__idleEnd = performance.now() + ms; }, IDLE_MS);
    summary("idle", await page.evaluate(sample, "performance.now() > window.__idleEnd"));
    const t0 = Date.now();
    const sources = FLAT ? flatSources(src).map(winPath) : [winPath(src)];
    await page.evaluate(([from, to]) => {
      window.__jobDone = false;
      __oskeliTest.startPasteJob(JSON.stringify(from), "copy", to, {}, function () { window.__jobDone = true; });
    }, [sources, winPath(dest)]);
    const during = await page.evaluate(sample, "window.__jobDone");
    summary(`during the copy (${((Date.now() - t0) / 1000).toFixed(1)} s)`, during);
    if (TRACE) console.log(await page.evaluate(() => window.__trace.join("\n")));
  } finally {
    await closePage(s);
    await closeBrowser();
    fs.rmSync(root, { recursive: true, force: true });
  }
})();
