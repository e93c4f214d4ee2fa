// Times selection on a 100,000-entry folder in Chromium through browser mode: Ctrl+A, a Shift
// range over the whole folder and a Ctrl-click, each up to the next frame, and scrolling with
// every entry selected.
// Run by hand after a build:  node bench/page_selection.js [entries]
"use strict";
const fs = require("node:fs");
const { closePage, closeBrowser } = require("../tests/e2e/support/harness");
const { winPath, openApp, go, entry } = require("../tests/e2e/support/page");
const { makeFlatFolder, scrollFps } = require("./support/large_folder");

const N = Number(process.argv[2] || 100000);
const RUNS = 5;

// Milliseconds from the key or click until the frame after it.
function untilFrame(page, action) {
  return page.evaluate((action) => new Promise((resolve) => {
    const t0 = performance.now();
    window.__benchAction(action);
    requestAnimationFrame(() => resolve(performance.now() - t0));
  }), action);
}

function installActions() {
  const fire = (type, init, target) => (target || document).dispatchEvent(new MouseEvent(type, Object.assign({ bubbles: true }, init)));
  window.__benchAction = (action) => {
    const tile = document.querySelector("#file-list [data-index]");
    if (action === "ctrl+a") document.dispatchEvent(new KeyboardEvent("keydown", { key: "a", code: "KeyA", ctrlKey: true, bubbles: true }));
    else if (action === "escape") document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    else if (action === "shift-range") __oskeliTest.itemClick({ shiftKey: true }, __oskeliTest.entryAtIndex(__oskeliTest.entryCount() - 1), __oskeliTest.entryCount() - 1);
    else if (action === "ctrl-click") fire("click", { ctrlKey: true }, tile);
  };
}

(async () => {
  const root = makeFlatFolder(N);
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => backend.set_sort("name", "asc"));
    for (const mode of ["icons", "details"]) {
      await page.evaluate((m) => __oskeliTest.setViewMode(m), mode);
      await go(page, winPath(root));
      await page.evaluate(installActions);
      const times = { "ctrl+a": [], "shift-range": [], "ctrl-click": [] };
      for (let r = 0; r < RUNS; r++) {
        times["ctrl+a"].push(await untilFrame(page, "ctrl+a"));
        await untilFrame(page, "escape");
        await page.click(entry("file-000000.txt"));
        times["shift-range"].push(await untilFrame(page, "shift-range"));
        times["ctrl-click"].push(await untilFrame(page, "ctrl-click"));
        await untilFrame(page, "escape");
      }
      for (const [name, list] of Object.entries(times)) {
        const sorted = list.slice().sort((a, b) => a - b);
        console.log(`${mode} ${name}: median ${sorted[Math.floor(RUNS / 2)].toFixed(1)} ms, worst ${sorted[RUNS - 1].toFixed(1)} ms`);
      }
      await untilFrame(page, "ctrl+a");
      console.log(`${mode} scrolling with all ${N} selected: ${(await scrollFps(page, 3)).fps.toFixed(1)} frames/s`);
      await untilFrame(page, "escape");
    }
  } finally {
    await closePage(s);
    await closeBrowser();
    fs.rmSync(root, { recursive: true, force: true });
  }
})();
