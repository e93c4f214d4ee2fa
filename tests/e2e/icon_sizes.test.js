"use strict";
// The icon size: Ctrl+= / Ctrl+- and Ctrl+wheel step through small, medium, large and extra
// large, and the size is kept across starts.
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry } = require("./support/page");

test.after(closeBrowser);

const tile = (page) => page.$eval(entry("a.txt"), (el) => [Math.round(el.getBoundingClientRect().width), __oskeliTest.iconSize]);

test("Ctrl+=, Ctrl+- and Ctrl+wheel change the icon size, which is kept", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "a.txt": "a", "b.txt": "b" });
  let s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.click("#statusbar");
    assert.deepStrictEqual(await tile(page), [100, "medium"]);
    // [key, tile width after it, size]
    for (const [key, width, size] of [["Control+Equal", 136, "large"], ["Control+Equal", 184, "xl"], ["Control+Equal", 184, "xl"],
      ["Control+Minus", 136, "large"], ["Control+Minus", 100, "medium"], ["Control+Minus", 72, "small"], ["Control+Minus", 72, "small"]]) {
      await page.keyboard.press(key);
      assert.deepStrictEqual(await tile(page), [width, size], key + " to " + size);
    }
    // The wheel with Ctrl over the list, without zooming the page.
    const box = await page.locator("#file-list").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.keyboard.down("Control");
    await page.mouse.wheel(0, -120);
    await page.waitForFunction(() => __oskeliTest.iconSize === "medium", null, { timeout: 5000 });
    await page.mouse.wheel(0, -120);
    await page.waitForFunction(() => __oskeliTest.iconSize === "large", null, { timeout: 5000 });
    await page.keyboard.up("Control");
    assert.deepStrictEqual(await tile(page), [136, "large"]);
    assert.strictEqual(await page.evaluate(() => window.visualViewport.scale), 1);
    await settle(page);
  } finally {
    await closePage(s);
  }
  s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    assert.deepStrictEqual(await tile(page), [136, "large"], "kept across starts");
    // In the details view a larger size goes back to the icons.
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    await settle(page);   // the host's view_mode_changed has come back
    await page.click("#statusbar");
    await page.keyboard.press("Control+Equal");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.viewMode), "icons");
    assert.deepStrictEqual(await tile(page), [136, "large"]);
  } finally {
    await closePage(s);
  }
});
