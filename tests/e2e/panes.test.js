"use strict";
// Split view: two panes, each with its own folder, tabs and history; copy and move to the other
// pane from the menu and by dragging onto it; F3 and F6.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, chooseMenu, chooseStart } = require("./support/page");

test.after(closeBrowser);

const shown = (page) => page.evaluate(() => __oskeliTest.currentPath);
const otherPath = (page) => page.textContent("#other-pane .other-path");

test("two panes: each keeps its folder and tabs; entries go to the other pane by menu and by drag", async () => {
  const R = makeTree({ "left/": { "l1.txt": "L", "l2.txt": "M" }, "right/": { "r1.txt": "R" } });
  const L = winPath(path.join(R, "left")), Rt = winPath(path.join(R, "right"));
  const s = await openApp();
  const { page } = s;
  try {
    await go(page, L);
    assert.ok(await page.locator("#other-pane").isHidden());
    await page.locator("#file-list").focus();
    await page.keyboard.press("F3");
    assert.ok(await page.locator("#other-pane").isVisible());
    assert.strictEqual(await page.getAttribute("#split-btn", "aria-pressed"), "true");
    assert.strictEqual(await otherPath(page), L);
    await go(page, Rt);
    // The other pane still shows its folder and its entries.
    assert.strictEqual(await otherPath(page), L);
    assert.deepStrictEqual(await page.$$eval("#other-pane .other-name", (els) => els.map((e) => e.textContent).sort()), ["l1.txt", "l2.txt"]);
    await rightClick(page, entry("r1.txt"));
    await chooseMenu(page, "Copy to other pane");
    await settle(page);
    assert.strictEqual(fs.readFileSync(path.join(R, "left", "r1.txt"), "utf8"), "R");
    assert.ok(fs.existsSync(path.join(R, "right", "r1.txt")));
    // The other pane takes the file view on a click: its folder, its own history.
    await page.click("#other-pane");
    await settle(page);
    assert.strictEqual(await shown(page), L);
    assert.strictEqual(await otherPath(page), Rt);
    assert.ok(await page.locator(entry("r1.txt")).isVisible());
    assert.strictEqual(await page.isDisabled("#back-btn"), true, "this pane has not moved yet");
    // Dragging an entry onto the other pane moves it there (one drive).
    await page.dragAndDrop(entry("l2.txt"), "#other-pane");
    await settle(page);
    assert.ok(fs.existsSync(path.join(R, "right", "l2.txt")));
    assert.ok(!fs.existsSync(path.join(R, "left", "l2.txt")));
    // F6 goes back to the first pane, which kept its history and its tab.
    await page.locator("#file-list").focus();
    await page.keyboard.press("F6");
    await page.waitForFunction((p) => __oskeliTest.currentPath === p, Rt);
    await settle(page);
    assert.strictEqual(await page.isDisabled("#back-btn"), false);
    await page.keyboard.press("F3");
    assert.ok(await page.locator("#other-pane").isHidden());
    assert.strictEqual(await shown(page), Rt);
  } finally {
    await closePage(s);
  }
});

test("the other pane follows changes of its folder while the shown pane lists another", async () => {
  const R = makeTree({ "left/": { "l1.txt": "L", "gone.txt": "G" }, "right/": { "r1.txt": "R" } });
  const L = winPath(path.join(R, "left")), Rt = winPath(path.join(R, "right"));
  const names = (page) => page.$$eval("#other-pane .other-name", (els) => els.map((e) => e.textContent).sort());
  const s = await openApp();
  const { page } = s;
  try {
    await go(page, L);
    await page.locator("#file-list").focus();
    await page.keyboard.press("F3");
    await go(page, Rt);
    assert.deepStrictEqual(await names(page), ["gone.txt", "l1.txt"]);
    // Created, renamed and removed in the other pane's folder: drawn there as it happens.
    fs.writeFileSync(path.join(R, "left", "new.txt"), "n");
    await page.waitForFunction(() => Array.from(document.querySelectorAll("#other-pane .other-name")).some((e) => e.textContent === "new.txt"));
    fs.renameSync(path.join(R, "left", "l1.txt"), path.join(R, "left", "renamed.txt"));
    fs.rmSync(path.join(R, "left", "gone.txt"));
    await page.waitForFunction(() => Array.from(document.querySelectorAll("#other-pane .other-name")).map((e) => e.textContent).sort().join() === "new.txt,renamed.txt");
    // The shown pane keeps its own folder; a change there is drawn there too.
    fs.writeFileSync(path.join(R, "right", "r2.txt"), "r");
    await page.waitForSelector(entry("r2.txt"));
    assert.strictEqual(await shown(page), Rt);
    assert.deepStrictEqual(await names(page), ["new.txt", "renamed.txt"]);
    // The other pane, taking the file view, shows what it drew.
    await page.click("#other-pane");
    await page.waitForSelector(entry("renamed.txt"));
    assert.strictEqual(await shown(page), L);
  } finally {
    await closePage(s);
  }
});

test("split view and the other pane's tabs come back at the next start", async () => {
  const R = makeTree({ "left/": { "l1.txt": "L" }, "right/": { "r1.txt": "R" } });
  const L = winPath(path.join(R, "left")), Rt = winPath(path.join(R, "right"));
  const s = await openApp();
  const home = s.host.home;
  try {
    const { page } = s;
    await chooseStart(page, "Last folder shown");
    await go(page, L);
    await page.click("#split-btn");
    await go(page, Rt);
  } finally {
    await closePage(s);
  }
  const again = await openApp({ home });
  try {
    const { page } = again;
    await page.waitForFunction((p) => __oskeliTest.currentPath === p, Rt);
    assert.ok(await page.locator("#other-pane").isVisible());
    assert.strictEqual(await otherPath(page), L);
    await page.click("#other-pane");
    await page.waitForFunction((p) => __oskeliTest.currentPath === p, L);
    await settle(page);
    assert.ok(await page.locator(entry("l1.txt")).isVisible());
  } finally {
    await closePage(again);
  }
});
