"use strict";
// A font in the preview pane: sample lines drawn in it, loaded from its bytes into the page only;
// a file that is no font has no preview.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, entry, turnPreview } = require("./support/page");

test.after(closeBrowser);

test("a font shows sample lines in it; a file that is no font has no preview", async () => {
  const root = makeTree({ "bad.otf": "not a font" });
  fs.copyFileSync("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", path.join(root, "sans.ttf"));
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await turnPreview(page);
    await page.click(entry("sans.ttf"));
    await page.waitForSelector("#preview-pane .preview-font-line");
    const lines = await page.$$eval("#preview-pane .preview-font-line", (els) => els.map((e) => {
      const family = getComputedStyle(e).fontFamily.replace(/"/g, "");
      return { family, loaded: document.fonts.check("16px " + JSON.stringify(family)), text: e.textContent.slice(0, 9) };
    }));
    assert.strictEqual(lines.length, 4);
    assert.ok(lines.every((l) => /^oskeli-font-preview-\d+$/.test(l.family) && l.loaded), JSON.stringify(lines));
    assert.strictEqual(lines[0].text, "The quick");
    assert.strictEqual(await page.$eval("#preview-pane .preview-font-name", (e) => e.textContent), "sans.ttf");
    await page.click(entry("bad.otf"));
    await page.waitForFunction(() => /Preview not available/.test(document.getElementById("preview-pane").textContent));
  } finally {
    await closePage(s);
  }
});
