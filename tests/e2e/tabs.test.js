"use strict";
// Tabs: opening, switching, closing and reopening them by key and by mouse, dropping entries on a
// tab, reordering, and the session that brings them back after the process was killed.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, chooseMenu, chooseStart } = require("./support/page");

test.after(closeBrowser);

const shown = (page) => page.evaluate(() => __oskeliTest.currentPath);
const TAB = "#tab-strip [role=tab]";

// Each tab's label, its full path (the hover text) and whether it is the selected one.
function strip(page) {
  return page.$$eval("#tab-strip [role=tab]", (els) => els.map((el) => ({
    label: el.querySelector(".tab-label").textContent, title: el.title, selected: el.getAttribute("aria-selected") === "true",
  })));
}

async function waitShown(page, p) {
  await page.waitForFunction((p) => __oskeliTest.currentPath === p && document.querySelector("#file-list .file-item, #file-list .details-row") !== null, p);
  await settle(page);
}

async function press(page, keys) {
  await page.locator("#file-list").focus();
  await page.keyboard.press(keys);
  await settle(page);
}

function tree() {
  return makeTree({ "alpha/": { "a1.txt": "1", "inner/": { "deep.txt": "d" } }, "beta/": { "b1.txt": "2" }, "gamma/": { "g1.txt": "3" }, "top.txt": "t" });
}

test("keys open, switch, close and reopen tabs, each with its own folder and history", async () => {
  const R = tree();
  const s = await openApp();
  const { page } = s;
  try {
    assert.strictEqual(await page.getAttribute("#tab-strip", "role"), "tablist");
    await go(page, winPath(path.join(R, "alpha")));
    await press(page, "Control+t");
    assert.deepStrictEqual((await strip(page)).map((t) => [t.label, t.selected]), [["alpha", false], ["alpha", true]]);
    await go(page, winPath(path.join(R, "beta")));
    assert.deepStrictEqual((await strip(page)).map((t) => [t.label, t.title, t.selected]),
      [["alpha", winPath(path.join(R, "alpha")), false], ["beta", winPath(path.join(R, "beta")), true]]);
    // Back in the second tab goes to its own earlier folder; the first tab keeps its own.
    await press(page, "Control+1");
    await waitShown(page, winPath(path.join(R, "alpha")));
    assert.ok(await page.locator(entry("a1.txt")).isVisible());
    await press(page, "Control+Tab");
    await waitShown(page, winPath(path.join(R, "beta")));
    await page.keyboard.press("Alt+ArrowLeft");
    await waitShown(page, winPath(path.join(R, "alpha")));
    await page.keyboard.press("Alt+ArrowRight");
    await waitShown(page, winPath(path.join(R, "beta")));
    // A third tab, closed and reopened with its folder.
    await press(page, "Control+t");
    await go(page, winPath(path.join(R, "gamma")));
    assert.strictEqual((await strip(page)).length, 3);
    await press(page, "Control+w");
    assert.deepStrictEqual((await strip(page)).map((t) => t.label), ["alpha", "beta"]);
    await waitShown(page, winPath(path.join(R, "beta")));
    await press(page, "Control+Shift+t");
    await waitShown(page, winPath(path.join(R, "gamma")));
    assert.deepStrictEqual((await strip(page)).map((t) => [t.label, t.selected]), [["alpha", false], ["beta", false], ["gamma", true]]);
    await press(page, "Control+Shift+Tab");
    await waitShown(page, winPath(path.join(R, "beta")));
    await press(page, "Control+9");
    await waitShown(page, winPath(path.join(R, "gamma")));
    // The last tab is never closed by Ctrl+W.
    await press(page, "Control+w");
    await press(page, "Control+w");
    await press(page, "Control+w");
    assert.strictEqual((await strip(page)).length, 1);
    // The strip is reached with the keyboard: arrows move along it (mirrored in Persian).
    await press(page, "Control+t");
    await page.locator(`${TAB}[aria-selected=true]`).focus();
    await page.keyboard.press("ArrowLeft");
    await page.waitForFunction(() => document.activeElement === document.querySelector("#tab-strip [role=tab]"));
    assert.strictEqual((await strip(page))[0].selected, true);
  } finally {
    await closePage(s);
  }
});

test("middle-click and the menus open folders in background tabs; a tab is dragged to another place", async () => {
  const R = tree();
  const s = await openApp();
  const { page } = s;
  try {
    await go(page, winPath(R));
    await page.locator(entry("alpha")).click({ button: "middle" });
    await page.waitForFunction(() => document.querySelectorAll("#tab-strip [role=tab]").length === 2);
    assert.deepStrictEqual((await strip(page)).map((t) => [t.label, t.selected]), [[path.basename(R), true], ["alpha", false]]);
    assert.strictEqual(await shown(page), winPath(R));
    await rightClick(page, entry("beta"));
    await chooseMenu(page, "Open in new tab");
    assert.deepStrictEqual((await strip(page)).map((t) => t.label), [path.basename(R), "alpha", "beta"]);
    // A breadcrumb segment's menu.
    await go(page, winPath(path.join(R, "alpha", "inner")));
    await rightClick(page, `#breadcrumb .crumb-seg[data-target="${(winPath(path.join(R, "alpha")) + "\\").replace(/\\/g, "\\\\")}"]`);
    await chooseMenu(page, "Open in new tab");
    assert.deepStrictEqual((await strip(page)).map((t) => t.label), ["inner", "alpha", "beta", "alpha"]);
    // Dragging the last tab onto the first puts it there; the shown tab stays shown.
    await page.dragAndDrop(`${TAB} >> nth=3`, `${TAB} >> nth=0`);
    assert.deepStrictEqual((await strip(page)).map((t) => [t.label, t.selected]), [["alpha", false], ["inner", true], ["alpha", false], ["beta", false]]);
    // A middle-click on a tab closes it.
    await page.locator(`${TAB} >> nth=3`).click({ button: "middle" });
    assert.deepStrictEqual((await strip(page)).map((t) => t.label), ["alpha", "inner", "alpha"]);
  } finally {
    await closePage(s);
  }
});

test("entries dropped on a tab go into that tab's folder", async () => {
  const R = tree();
  const s = await openApp();
  const { page } = s;
  try {
    await go(page, winPath(path.join(R, "beta")));
    await press(page, "Control+t");
    await go(page, winPath(R));
    await page.dragAndDrop(entry("top.txt"), `${TAB} >> nth=0`);
    await settle(page);
    // Within one drive a drop moves, as everywhere else in the page.
    assert.strictEqual(fs.readFileSync(path.join(R, "beta", "top.txt"), "utf8"), "t");
    assert.ok(!fs.existsSync(path.join(R, "top.txt")));
  } finally {
    await closePage(s);
  }
});

test("the tabs come back after the process was killed; a folder that is gone opens its parent", async () => {
  const R = tree();
  const s = await openApp();
  const home = s.host.home;
  try {
    // The program opens where it was: the tabs of the last run.
    await chooseStart(s.page, "Last folder shown");
    await go(s.page, winPath(path.join(R, "alpha")));
    await press(s.page, "Control+t");
    await go(s.page, winPath(path.join(R, "gamma")));
    await press(s.page, "Control+t");
    await go(s.page, winPath(path.join(R, "alpha", "inner")));
    await press(s.page, "Control+2");
    await waitShown(s.page, winPath(path.join(R, "gamma")));
    s.host.proc.kill("SIGKILL");
    await s.host.exited;
  } finally {
    await s.context.close();
  }
  fs.rmSync(path.join(R, "alpha", "inner"), { recursive: true });
  const again = await openApp({ home, args: [winPath(path.join(R, "beta"))] });
  const { page } = again;
  try {
    // The folder given at start opens in a tab of its own after the restored ones, and is shown.
    await waitShown(page, winPath(path.join(R, "beta")));
    assert.deepStrictEqual((await strip(page)).map((t) => [t.label, t.selected]), [["alpha", false], ["gamma", false], ["inner", false], ["beta", true]]);
    await press(page, "Control+2");
    await waitShown(page, winPath(path.join(R, "gamma")));
    await press(page, "Control+3");
    await waitShown(page, winPath(path.join(R, "alpha")));
    await page.waitForFunction(() => Array.from(document.querySelectorAll(".toast")).some((el) => /no longer exists/.test(el.textContent)));
    // Opening at the first drive: the next start shows one tab there.
    await chooseStart(page, "First drive");
  } finally {
    await closePage(again);
  }
  const third = await openApp({ home });
  try {
    assert.deepStrictEqual((await strip(third.page)).map((t) => t.title), ["C:\\"]);
  } finally {
    await closePage(third);
  }
});

// Counts the host calls the page makes to `names` from now on, and the folder stamps answered.
function countCalls(page, names) {
  return page.evaluate((names) => {
    window.__calls = {};
    window.__stampsAnswered = 0;
    names.forEach((name) => {
      const host = window["b_" + name];
      window.__calls[name] = [];
      window["b_" + name] = function (...args) {
        window.__calls[name].push(args[0]);
        const answer = host.apply(this, args);
        return name === "folder_stamp" ? answer.then((v) => { window.__stampsAnswered++; return v; }) : answer;
      };
    });
  }, names);
}
const calls = (page, name) => page.evaluate((name) => window.__calls[name], name);

// Dated an hour back, as folders left alone are (a folder written in the last moments is listed
// again whatever its stamp says).
function age(...dirs) {
  const past = new Date(Date.now() - 3600 * 1000);
  for (const d of dirs) fs.utimesSync(d, past, past);
}

test("a tab shown again lists its folder only when it changed while hidden; a search tab keeps its results", async () => {
  const R = tree();
  const A = winPath(path.join(R, "alpha")), B = winPath(path.join(R, "beta"));
  age(path.join(R, "alpha"), path.join(R, "beta"), R);
  const s = await openApp();
  const { page } = s;
  try {
    await go(page, A);
    await press(page, "Control+t");
    await go(page, B);
    await waitShown(page, B);
    await countCalls(page, ["list_directory", "relist_directory", "folder_stamp", "search_directory"]);
    // Nothing changed in alpha: its held entries are drawn and it is not listed again.
    await press(page, "Control+1");
    await waitShown(page, A);
    await page.waitForFunction(() => window.__stampsAnswered >= 1);
    await settle(page);
    assert.deepStrictEqual(await calls(page, "folder_stamp"), [A]);
    assert.deepStrictEqual(await calls(page, "list_directory"), []);
    assert.ok(await page.locator(entry("a1.txt")).isVisible());
    // A file made in beta while its tab is hidden is there when the tab is shown.
    fs.writeFileSync(path.join(R, "beta", "made-while-hidden.txt"), "n");
    await press(page, "Control+2");
    await page.waitForSelector(entry("made-while-hidden.txt"));
    assert.deepStrictEqual(await calls(page, "list_directory"), [B]);
    // A search tab: its results come back as they were, without searching again.
    await go(page, winPath(R));
    await page.fill("#search-box", "b1");
    await page.waitForSelector(entry("b1.txt"));
    await press(page, "Control+1");
    await waitShown(page, A);
    await press(page, "Control+2");
    await page.waitForSelector(entry("b1.txt"));
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.viewKind), "search");
    assert.strictEqual(await page.inputValue("#search-box"), "b1");
    assert.deepStrictEqual(await page.$$eval("#file-list [data-path]", (els) => els.map((e) => e.getAttribute("data-path"))),
      [winPath(path.join(R, "beta", "b1.txt"))]);
    assert.strictEqual((await calls(page, "search_directory")).length, 1, "only the search typed");
    // Back in the first tab the search box is empty again.
    await press(page, "Control+1");
    await waitShown(page, A);
    assert.strictEqual(await page.inputValue("#search-box"), "");
  } finally {
    await closePage(s);
  }
});
