"use strict";
// The one keyboard dispatcher: a key goes to the top layer only (a menu opened over a dialog, then
// the dialog), and the view's keys do not act while a dialog is open.
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser } = require("./support/harness");
const { openApp, settle } = require("./support/page");

test.after(closeBrowser);

const open = (page, sel) => page.evaluate((sel) => {
  const el = document.querySelector(sel);
  return el.style.display === "flex" || el.classList.contains("open") || el.classList.contains("visible");
}, sel);

test("Escape closes a dropdown over a dialog first, then the dialog; view keys wait for the dialog", async () => {
  const s = await openApp();
  const { page } = s;
  try {
    await page.click("#settings-btn");
    await page.click("#theme-btn");
    assert.ok(await open(page, "#theme-menu"));
    await page.keyboard.press("Escape");
    assert.ok(!(await open(page, "#theme-menu")), "the dropdown closes");
    assert.ok(await open(page, "#settings-modal"), "the dialog under it stays");
    await page.keyboard.press("Control+t");
    await settle(page);
    assert.strictEqual(await page.locator("#tab-strip [role=tab]").count(), 1, "no tab opens behind a dialog");
    await page.keyboard.press("Escape");
    assert.ok(!(await open(page, "#settings-modal")));
    await page.locator("#file-list").focus();
    await page.keyboard.press("Control+t");
    await settle(page);
    assert.strictEqual(await page.locator("#tab-strip [role=tab]").count(), 2);
  } finally {
    await closePage(s);
  }
});
