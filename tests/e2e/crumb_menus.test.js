"use strict";
// The breadcrumb's › lists a folder's sub-folders (type-to-find, Enter opens) and the address box
// offers the sub-folders of the folder typed so far (Tab completes, arrows and Enter open).
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry } = require("./support/page");

test.after(closeBrowser);

const lastCrumb = (page) => page.$$eval("#breadcrumb .crumb-seg", (els) => els[els.length - 1].textContent);
const menuRows = (page) => page.$$eval("#context-menu.visible .ctx-item", (els) => els.map((e) => e.textContent));
const suggestions = (page) => page.$$eval("#addr-suggest:not([hidden]) .addr-opt", (els) => els.map((e) => e.textContent));

function tree() {
  return makeTree({
    "Work/": { "Reports/": { "q1.txt": "1" }, "notes/": {}, "Reports 2/": {}, "readme.txt": "r" },
    "Empty/": {}, "a.txt": "a",
  });
}

test("the › after a segment lists its sub-folders: type-to-find and Enter open one", async () => {
  const root = tree();
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root) + "\\Work\\notes");
    await page.waitForFunction(() => document.querySelectorAll("#breadcrumb .crumb-seg").length > 2);
    const drops = page.locator("#breadcrumb .crumb-sep[data-target]");
    // The › between "Work" and "notes" lists Work's folders only, in name order.
    await drops.last().click();
    await page.waitForSelector("#context-menu.visible");
    assert.deepStrictEqual(await menuRows(page), ["notes", "Reports", "Reports 2"]);
    await page.keyboard.type("rep");
    assert.strictEqual(await page.evaluate(() => document.activeElement.textContent), "Reports");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => {
      const segs = document.querySelectorAll("#breadcrumb .crumb-seg");
      return segs[segs.length - 1].textContent === "Reports 2";
    });
    // The › before "Work" lists the folder above it.
    await drops.nth((await drops.count()) - 2).click();
    await page.waitForFunction(() => document.querySelectorAll("#context-menu.visible .ctx-item").length > 0);
    assert.deepStrictEqual(await menuRows(page), ["Empty", "Work"]);
    // The first entry has the focus: Enter opens it.
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => {
      const segs = document.querySelectorAll("#breadcrumb .crumb-seg");
      return segs[segs.length - 1].textContent === "Empty";
    });
  } finally {
    await closePage(s);
  }
});

test("the address box completes the folder typed so far", async () => {
  const root = tree();
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.waitForSelector(entry("a.txt"));
    await page.keyboard.press("Control+l");
    await page.waitForSelector("#addr-input", { state: "visible" });
    await page.fill("#addr-input", "");
    await page.keyboard.type(winPath(root) + "\\w");
    await page.waitForFunction(() => document.querySelectorAll("#addr-suggest:not([hidden]) .addr-opt").length > 0);
    assert.deepStrictEqual(await suggestions(page), ["Work"], "folders only, by the start of their name");
    await page.keyboard.press("Tab");
    assert.strictEqual(await page.inputValue("#addr-input"), winPath(root) + "\\Work\\");
    await page.waitForFunction(() => document.querySelectorAll("#addr-suggest:not([hidden]) .addr-opt").length === 3);
    await page.keyboard.type("re");
    await page.waitForFunction(() => document.querySelectorAll("#addr-suggest:not([hidden]) .addr-opt").length === 2);
    assert.deepStrictEqual(await suggestions(page), ["Reports", "Reports 2"]);
    // Escape closes the list first; the field stays with its text.
    await page.keyboard.press("Escape");
    assert.deepStrictEqual(await suggestions(page), []);
    assert.ok(await page.isVisible("#addr-input"));
    await page.keyboard.type("p");
    await page.waitForFunction(() => document.querySelectorAll("#addr-suggest:not([hidden]) .addr-opt").length === 2);
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => {
      const segs = document.querySelectorAll("#breadcrumb .crumb-seg");
      return segs.length > 0 && segs[segs.length - 1].textContent === "Reports 2";
    });
    await settle(page);
    assert.ok(!(await page.isVisible("#addr-input")), "the editor closed");
  } finally {
    await closePage(s);
  }
});
