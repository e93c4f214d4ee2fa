"use strict";
// The details view's columns are resized by dragging their end edge, without sorting, and keep
// their widths across starts.
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry } = require("./support/page");

test.after(closeBrowser);

const widths = (page) => page.evaluate(() => ["date", "type", "size"].map((c) => [
  Math.round(document.querySelector("#file-list .dcol-" + c).getBoundingClientRect().width),
  Math.round(document.querySelector("#file-list .details-row .dc-" + c).getBoundingClientRect().width)]));

async function dragGrip(page, column, dx) {
  const grip = await page.locator(`#file-list .col-grip[data-col="${column}"]`).boundingBox();
  const x = grip.x + grip.width / 2, y = grip.y + grip.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y);
  await page.mouse.move(x + dx, y);
  await page.mouse.up();
}

test("details columns are resized by dragging their edges and keep their widths", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "a.txt": "a", "b.txt": "bb" });
  let s = await openApp({ home });
  try {
    const { page } = s;
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    await go(page, winPath(root));
    await page.waitForSelector(entry("a.txt"));
    assert.deepStrictEqual(await widths(page), [[150, 150], [120, 120], [82, 82]]);
    const sort = await page.evaluate(() => __oskeliTest.sortField + ":" + __oskeliTest.sortDirection);
    await dragGrip(page, "date", 60);
    await dragGrip(page, "type", -200);   // no narrower than the smallest width
    assert.deepStrictEqual(await widths(page), [[210, 210], [48, 48], [82, 82]]);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.sortField + ":" + __oskeliTest.sortDirection), sort, "a drag does not sort");
    await settle(page);
  } finally {
    await closePage(s);
  }
  s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.waitForSelector(entry("a.txt"));
    assert.deepStrictEqual(await widths(page), [[210, 210], [48, 48], [82, 82]], "kept across starts");
  } finally {
    await closePage(s);
  }
});
