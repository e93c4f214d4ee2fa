"use strict";
// The search box: typing searches the shown folder and its sub-folders and draws the hits.
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go } = require("./support/page");

test.after(closeBrowser);

const drawnNames = (page) =>
  page.$$eval("#file-list [data-path]", (els) => els.map((e) => e.getAttribute("data-path")));

// Types into the search box and waits for the results to be drawn.
async function typeSearch(page, text) {
  await page.click("#search-box");
  await page.keyboard.type(text);
  await page.waitForFunction(() => /result/.test(document.getElementById("sb-items").textContent), null, { timeout: 10000 });
}

test("typing in the search box draws the hits from every depth, emptying it shows the folder again", async () => {
  const root = makeTree({ "Notes/": { "deep/": { "Report-2024.txt": "x" } }, "report.md": "x", "other.txt": "x" });
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    await typeSearch(page, "REPORT");
    assert.deepStrictEqual((await drawnNames(page)).sort(),
      [R + "\\Notes\\deep\\Report-2024.txt", R + "\\report.md"].sort());
    assert.strictEqual(await page.textContent("#sb-items"), "2 results");
    assert.match(await page.textContent("#breadcrumb"), /^Search results in /);

    await page.fill("#search-box", "");
    await page.waitForFunction(() => /item/.test(document.getElementById("sb-items").textContent));
    assert.deepStrictEqual((await drawnNames(page)).sort(), [R + "\\Notes", R + "\\other.txt", R + "\\report.md"].sort());
  } finally {
    await closePage(s);
  }
});

test("search leaves hidden items out while hidden files are not shown, and finds them once they are", async () => {
  const root = makeTree({ ".git/": { "note_a": "x" }, "docs/": { ".note_b": "x", "note_c": "x" } });
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    await typeSearch(page, "note");
    assert.deepStrictEqual(await drawnNames(page), [R + "\\docs\\note_c"]);

    await page.click("#more-btn");
    await page.click("#show-hidden-check-label");
    await page.waitForFunction(() => document.getElementById("sb-items").textContent === "3 results", null, { timeout: 10000 });
    assert.deepStrictEqual((await drawnNames(page)).sort(),
      [R + "\\.git\\note_a", R + "\\docs\\.note_b", R + "\\docs\\note_c"].sort());
  } finally {
    await closePage(s);
  }
});
