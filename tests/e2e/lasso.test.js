"use strict";
// Lasso selection on the folder view's background: the entries the rectangle touches are
// selected, Ctrl adds them to what was selected, the click that ends the drag keeps them, and a
// large folder (drawn only near its visible part) is selected whole while the view scrolls.
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, entry } = require("./support/page");

test.after(closeBrowser);

const status = (page) => page.$eval("#sb-sel", (el) => el.textContent);
const marked = (page) => page.$$eval("#file-list .select-mode-selected, #file-list .selected",
  (els) => els.map((el) => el.getAttribute("data-path").replace(/^.*\\/, "")).sort());

// The middle of an entry's tile on screen.
async function centre(page, name) {
  const b = await page.locator(entry(name)).boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

async function drag(page, from, to, { ctrl = false } = {}) {
  if (ctrl) await page.keyboard.down("Control");
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2);
  await page.mouse.move(to.x, to.y);
  await page.mouse.up();
  if (ctrl) await page.keyboard.up("Control");
}

test("a rectangle drawn on the background selects what it touches, Ctrl adds", async () => {
  const files = {};
  for (const n of ["a", "b", "c", "d", "e", "f"]) files[n + ".txt"] = n;
  const root = makeTree(files);
  for (const lang of ["en", "fa"]) {
    const s = await openApp();
    try {
      const { page } = s;
      if (lang === "fa") await page.evaluate(() => __oskeliTest.applyLanguage("fa"));
      await go(page, winPath(root));
      await page.waitForSelector(entry("f.txt"));
      const a = await centre(page, "a.txt"), c = await centre(page, "c.txt");
      // From the empty space below the tiles up over the first three (in either direction of
      // the page, the rectangle's two corners are what count).
      const below = { x: a.x, y: a.y + 140 };
      await drag(page, below, c);
      assert.deepStrictEqual(await marked(page), ["a.txt", "b.txt", "c.txt"], lang + ": drawn over a, b and c");
      assert.match(await status(page), /^3 selected/, lang);
      // Ctrl keeps the three and adds e and f.
      const e = await centre(page, "e.txt"), f = await centre(page, "f.txt");
      await drag(page, { x: f.x, y: f.y + 140 }, e, { ctrl: true });
      assert.deepStrictEqual(await marked(page), ["a.txt", "b.txt", "c.txt", "e.txt", "f.txt"], lang + ": Ctrl adds");
      // Without Ctrl a new rectangle starts afresh; one that touches nothing selects nothing.
      await drag(page, { x: f.x, y: f.y + 140 }, f);
      assert.deepStrictEqual(await marked(page), ["f.txt"], lang + ": a new rectangle replaces");
      await drag(page, { x: a.x, y: a.y + 140 }, { x: a.x + 40, y: a.y + 200 });
      assert.deepStrictEqual(await marked(page), [], lang + ": an empty rectangle selects nothing");
      assert.strictEqual(await status(page), "", lang);
    } finally {
      await closePage(s);
    }
  }
});

test("a large folder is selected whole while the lasso scrolls it", async () => {
  const files = {};
  for (let i = 0; i < 1500; i++) files["f" + String(i).padStart(4, "0") + ".txt"] = "";
  const root = makeTree(files);
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    // The first tile in the order shown, whichever file it is (the files' times decide it).
    await page.waitForSelector('#file-list [data-index="0"]');
    const box = await page.locator("#file-list").boundingBox();
    const first = await page.locator('#file-list [data-index="0"]').boundingBox();
    // The gap left of the first tile is background; the pointer then rests at the bottom edge
    // of the view, on the far side, until the view has scrolled to its end.
    await page.mouse.move(first.x - 3, first.y - 3);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.move(box.x + box.width - 24, box.y + box.height - 6);
    await page.waitForFunction(() => {
      const fl = document.getElementById("file-list");
      return fl.scrollTop > 0 && fl.scrollTop + fl.clientHeight >= fl.scrollHeight - 1;
    }, null, { timeout: 30000 });
    await page.waitForFunction(() => /^1500 selected/.test(document.getElementById("sb-sel").textContent), null, { timeout: 10000 });
    await page.mouse.up();
    assert.match(await status(page), /^1500 selected/, "every entry, drawn or not");
    // The selection acts as the status bar counts it.
    await page.keyboard.press("Control+c");
    await page.waitForFunction(() => Array.from(document.querySelectorAll(".toast")).some((t) => /Copied 1500/.test(t.textContent)));
  } finally {
    await closePage(s);
  }
});
