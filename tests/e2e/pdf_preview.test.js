"use strict";
// PDF in the preview pane: a page at the pane's width with its text, the count and paging; a
// file pdf.js must read in pieces; a damaged file has no preview; script in a PDF never runs.
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, entry, turnPreview } = require("./support/page");
const { makePdf } = require("./support/pdf");

test.after(closeBrowser);

const pane = (page) => page.evaluate(() => {
  const sheet = document.querySelector("#preview-pane .pdf-sheet[data-text-ready]");
  const btns = document.querySelectorAll("#preview-pane .pdf-bar button");
  return sheet && {
    count: document.querySelector("#preview-pane .pdf-count").textContent,
    text: sheet.querySelector(".pdf-text-layer").textContent,
    prev: btns[0].disabled, next: btns[1].disabled,
    fits: sheet.getBoundingClientRect().width <= document.getElementById("preview-pane").clientWidth,
  };
});

async function shown(page, want) {
  await page.waitForFunction((want) => {
    const sheet = document.querySelector("#preview-pane .pdf-sheet[data-text-ready]");
    return sheet && sheet.querySelector(".pdf-text-layer").textContent.includes(want);
  }, want, { timeout: 30000 });
  return pane(page);
}

test("a PDF shows a page with its text, the page count and paging", async () => {
  const root = makeTree({
    "two.pdf": makePdf(["Hello first page", "Second page here"]),
    // Three megabytes between the pages and the table that finds them.
    "big.pdf": makePdf(["Far away text"], { pad: 3 * 1024 * 1024 }),
    "js.pdf": makePdf(["Scripted"], { extra: ["<< /S /JavaScript /JS (app.alert(1); this.pwned = 1) >>"], catalog: "/OpenAction 5 0 R" }),
    "broken.pdf": "%PDF-1.4\nthis is no document\n",
  });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await turnPreview(page);
    await page.click(entry("two.pdf"));
    assert.deepStrictEqual(await shown(page, "Hello first page"), { count: "Page 1 of 2", text: "Hello first page", prev: true, next: false, fits: true });
    await page.click("#preview-pane .pdf-bar button:last-child");
    assert.deepStrictEqual(await shown(page, "Second page here"), { count: "Page 2 of 2", text: "Second page here", prev: false, next: true, fits: true });

    await page.click(entry("big.pdf"));
    assert.strictEqual((await shown(page, "Far away text")).count, "Page 1 of 1");

    await page.click(entry("js.pdf"));
    await shown(page, "Scripted");
    assert.strictEqual(await page.evaluate(() => window.pwned), undefined);

    await page.click(entry("broken.pdf"));
    await page.waitForFunction(() => /Preview not available/.test(document.getElementById("preview-pane").textContent), null, { timeout: 30000 });
  } finally {
    await closePage(s);
  }
});
