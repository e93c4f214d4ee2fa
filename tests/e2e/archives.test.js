"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, entry, rightClick, chooseMenu } = require("./support/page");

test.after(closeBrowser);

test("archives: compress from the context menu, then extract the new zip beside it", async () => {
  const root = makeTree({ "report.txt": "quarterly figures", "photos/": { "a.txt": "a" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));

    // Every toast is logged: the live folder may show the zip before the job's own toast comes.
    await page.evaluate(() => {
      window.__toastLog = [];
      new MutationObserver((list) => list.forEach((m) => m.addedNodes.forEach((n) => window.__toastLog.push(n.textContent))))
        .observe(document.getElementById("toast-container"), { childList: true });
    });
    await rightClick(page, entry("report.txt"));
    await chooseMenu(page, "Compress to ZIP…");
    await page.locator(entry("report.zip")).first().waitFor({ timeout: 10000 });
    await page.waitForFunction(() => window.__toastLog.includes("Archive created: report.zip"), null, { timeout: 10000 });
    const shown = await page.evaluate(() => window.__toastLog);
    assert.ok(shown.includes("Compressing\u2026"), shown.join(" | "));

    await rightClick(page, entry("report.zip"));
    await chooseMenu(page, "Extract here");
    await page.locator(entry("report")).first().waitFor({ timeout: 10000 });
    assert.strictEqual(fs.readFileSync(path.join(root, "report", "report.txt"), "utf8"), "quarterly figures");
  } finally {
    await closePage(s);
  }
});
