"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, toasts, clearToasts, rightClick } = require("./support/page");

test.after(closeBrowser);

const NAMES = ["e1.txt", "e2.txt", "e3.txt", "e4.txt", "e5.txt", "e6.txt", "e7.txt"];

// What the page holds and shows: select mode, the set (names, in the order added), the single
// selection, the drawn marks, the toolbar buttons shown and the status bar's selection text.
function selectionState(page) {
  return page.evaluate(() => {
    const name = (p) => (p === null ? null : p.split("\\").pop());
    const marked = (cls) => Array.from(document.querySelectorAll("#file-list ." + cls)).map((e) => name(e.getAttribute("data-path")));
    const shown = (id) => document.getElementById(id).style.display !== "none";
    return {
      mode: __oskeliTest.selectMode,
      set: __oskeliTest.selectedFiles.map(name),
      single: name(__oskeliTest.selectedFilePath),
      warn: marked("select-mode-selected").sort(),
      sel: marked("selected"),
      buttons: ["rename-btn", "cancel-select-btn", "copy-btn", "cut-btn", "paste-btn"].filter(shown),
      status: document.getElementById("sb-sel").textContent,
    };
  });
}

async function act(page, step) {
  const [kind, target, mods] = step;
  if (kind === "click") await page.click(entry(target), { modifiers: mods || [] });
  else if (kind === "background") await page.mouse.click(1000, 690);
  else if (kind === "button") await page.click("#" + target);
  else if (kind === "key") await page.keyboard.press(target);
  else if (kind === "menu") { await rightClick(page, entry(target)); await page.keyboard.press("Escape"); }
  else if (kind === "press") {
    // A long press: the button held without moving for `mods` milliseconds.
    const box = await page.locator(entry(target)).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.waitForTimeout(mods);
    await page.mouse.up();
  }
  await settle(page);
}

const TOOLBAR_PLAIN = ["rename-btn"];
const TOOLBAR_SELECT = ["cancel-select-btn", "copy-btn", "cut-btn"];

const CASES = [
  {
    name: "a plain click, then Ctrl-clicks: the set starts with the entry that was selected",
    steps: [
      [["click", "e1.txt"], { mode: false, set: [], single: "e1.txt", sel: ["e1.txt"], warn: [], buttons: TOOLBAR_PLAIN, status: "1 selected (1 B)" }],
      [["click", "e2.txt", ["Control"]], { mode: true, set: ["e1.txt", "e2.txt"], single: "e1.txt", sel: ["e1.txt"], warn: ["e1.txt", "e2.txt"], buttons: TOOLBAR_SELECT, status: "2 selected (3 B)" }],
      [["click", "e4.txt", ["Control"]], { mode: true, set: ["e1.txt", "e2.txt", "e4.txt"], warn: ["e1.txt", "e2.txt", "e4.txt"], status: "3 selected (7 B)" }],
      [["click", "e2.txt", ["Control"]], { mode: true, set: ["e1.txt", "e4.txt"], warn: ["e1.txt", "e4.txt"] }],
      [["click", "e4.txt", ["Control"]], { mode: true, set: ["e1.txt"], warn: ["e1.txt"] }],
      // Ctrl-clicking the only entry of the set again ends select mode.
      [["click", "e1.txt", ["Control"]], { mode: false, set: [], single: "e1.txt", sel: ["e1.txt"], warn: [], buttons: TOOLBAR_PLAIN }],
    ],
  },
  {
    name: "after Ctrl+A a plain click selects only that entry; a set changed since toggles again",
    steps: [
      [["key", "Control+a"], { mode: true, set: NAMES, status: "7 selected (28 B)" }],
      [["click", "e3.txt"], { mode: false, set: [], single: "e3.txt", sel: ["e3.txt"], warn: [], status: "1 selected (3 B)" }],
      [["key", "Control+a"], { mode: true, set: NAMES }],
      [["click", "e2.txt", ["Control"]], { mode: true, set: NAMES.filter((n) => n !== "e2.txt") }],
      [["click", "e5.txt"], { mode: true, set: ["e1.txt", "e3.txt", "e4.txt", "e6.txt", "e7.txt"] }],
    ],
  },
  {
    name: "Shift ranges run from the anchor, which stays put",
    steps: [
      [["click", "e3.txt"], { mode: false, single: "e3.txt" }],
      [["click", "e6.txt", ["Shift"]], { mode: true, set: ["e3.txt", "e4.txt", "e5.txt", "e6.txt"], single: "e3.txt" }],
      [["click", "e1.txt", ["Shift"]], { mode: true, set: ["e1.txt", "e2.txt", "e3.txt"], warn: ["e1.txt", "e2.txt", "e3.txt"] }],
      // A plain click in select mode toggles the entry.
      [["click", "e2.txt"], { mode: true, set: ["e1.txt", "e3.txt"] }],
      [["click", "e5.txt"], { mode: true, set: ["e1.txt", "e3.txt", "e5.txt"] }],
      // A click on the background ends select mode; the single selection stays.
      [["background"], { mode: false, set: [], single: "e3.txt", warn: [], buttons: TOOLBAR_PLAIN }],
      // Outside select mode it clears the single selection.
      [["background"], { mode: false, single: null, sel: [], status: "" }],
    ],
  },
  {
    name: "a Shift-click after a right-click runs from the entry the right-click selected",
    steps: [
      [["menu", "e2.txt"], { mode: false, single: "e2.txt" }],
      [["click", "e4.txt", ["Shift"]], { mode: true, set: ["e2.txt", "e3.txt", "e4.txt"], status: "3 selected (9 B)" }],
    ],
  },
  {
    name: "a Shift-click without an anchor is a plain click",
    steps: [[["click", "e5.txt", ["Shift"]], { mode: false, set: [], single: "e5.txt" }]],
  },
  {
    name: "a long press starts select mode with the entry, and the releasing click keeps it",
    steps: [
      [["press", "e4.txt", 400], { mode: false, single: "e4.txt" }],
      [["press", "e6.txt", 950], { mode: true, set: ["e6.txt"], single: "e4.txt", warn: ["e6.txt"] }],
      [["button", "cancel-select-btn"], { mode: false, set: [], warn: [] }],
    ],
  },
];

test("selection semantics: plain, Ctrl, Shift, long press, background and Cancel", async () => {
  const tree = {};
  NAMES.forEach((n, i) => { tree[n] = "x".repeat(i + 1); });
  const R = winPath(makeTree(tree));
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => backend.set_sort("name", "asc"));
    for (const c of CASES) {
      await go(page, R);
      await page.evaluate(() => __oskeliTest.clearSelection());
      for (const [i, [step, want]] of c.steps.entries()) {
        await act(page, step);
        const got = await selectionState(page);
        for (const key of Object.keys(want)) assert.deepStrictEqual(got[key], want[key], `${c.name}, step ${i + 1}: ${key}`);
      }
    }
    // A long press that moves the mouse is no long press.
    await page.evaluate(() => __oskeliTest.exitSelectMode());
    const box = await page.locator(entry("e2.txt")).boundingBox();
    await page.mouse.move(box.x + 50, box.y + 50);
    await page.mouse.down();
    await page.waitForFunction(() => __oskeliTest.longPress.timer !== null);
    await page.mouse.move(box.x + 52, box.y + 52);
    // The press's timer ends either way: cleared by the move, or run out as a long press.
    await page.waitForFunction(() => __oskeliTest.longPress.timer === null, null, { timeout: 10000 });
    await page.mouse.up();
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectMode), false, "moved press");
  } finally {
    await closePage(s);
  }
});

test("Copy, Cut, Delete and F2 act on what the status bar counts: the single selection, or the set", async () => {
  const R = winPath(makeTree({ "a.txt": "a", "b.txt": "b", "c.txt": "c" }));
  const s = await openApp();
  try {
    const { page } = s;
    const clip = () => page.evaluate(() => ({ mode: __oskeliTest.selectMode, clip: __oskeliTest.clipboard.files.map((p) => p.split("\\").pop()), op: __oskeliTest.clipboard.operation }));
    await go(page, R);
    await page.click(entry("a.txt"));
    for (const [key, toast, op] of [["Control+c", "Copied 1 item", "copy"], ["Control+x", "Cut 1 item", "cut"]]) {
      await clearToasts(page);
      await page.keyboard.press(key);
      assert.deepStrictEqual(await toasts(page), [toast], key);
      assert.deepStrictEqual(await clip(), { mode: false, clip: ["a.txt"], op: op }, key);
    }
    await page.keyboard.press("Delete");
    assert.strictEqual(await page.textContent("#delete-confirm-text"), 'Move "a.txt" to the Recycle Bin?');
    await page.click("#delete-confirm-modal .ghost");

    await page.click(entry("b.txt"), { modifiers: ["Control"] });
    await page.click(entry("c.txt"), { modifiers: ["Control"] });
    assert.strictEqual(await page.isVisible("#paste-btn"), true);
    // F2 with several selected renames them together (the rename of several is tested on its own).
    await page.keyboard.press("F2");
    assert.strictEqual(await page.textContent("#rename-title"), "Rename 3 items");
    await page.evaluate(() => __oskeliTest.closeRenameModal());
    await clearToasts(page);
    await page.click("#copy-btn");
    assert.deepStrictEqual(await toasts(page), ["Copied 3 items"]);
    assert.deepStrictEqual(await clip(), { mode: false, clip: ["a.txt", "b.txt", "c.txt"], op: "copy" });
    // Back in select mode, Paste is offered while the page clipboard holds files.
    await page.click(entry("b.txt"), { modifiers: ["Control"] });
    assert.strictEqual(await page.isVisible("#paste-btn"), true);
    assert.strictEqual(await page.isVisible("#rename-btn"), false);
    // F2 with one item in the set renames that one.
    await page.click(entry("a.txt"), { modifiers: ["Control"] });
    await page.keyboard.press("F2");
    assert.strictEqual(await page.inputValue("#rename-input"), "b");
  } finally {
    await closePage(s);
  }
});

test("large folders: Ctrl+A and Shift ranges select on the data, drawn entries carry the marks", async () => {
  const root = makeTree({});
  const N = 5000;
  for (let i = 0; i < N; i++) fs.writeFileSync(path.join(root, "f" + String(i).padStart(5, "0") + ".txt"), "");
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => { backend.set_sort("name", "asc"); __oskeliTest.setViewMode("details"); });
    await go(page, winPath(root));
    await page.click(entry("f00002.txt"));
    await page.evaluate(() => { document.getElementById("file-list").scrollTop = 36 * 4000; });
    await page.waitForSelector(entry("f04000.txt"));
    await page.click(entry("f04000.txt"), { modifiers: ["Shift"] });
    const st = await page.evaluate(() => ({
      n: __oskeliTest.selectedFiles.length, first: __oskeliTest.selectedFiles[0], drawn: document.querySelectorAll("#file-list .details-row").length,
      unmarked: document.querySelectorAll("#file-list .details-row:not(.select-mode-selected)").length,
      status: document.getElementById("sb-sel").textContent,
    }));
    assert.strictEqual(st.n, 3999);
    assert.match(st.first, /f00002\.txt$/);
    assert.ok(st.drawn < 200, "only the visible part is drawn");
    assert.ok(st.unmarked > 0 && st.unmarked < st.drawn, "entries past the range are drawn unmarked");
    assert.strictEqual(st.status, "3999 selected");
    await page.keyboard.press("Escape");
    await page.keyboard.press("Control+a");
    await page.evaluate(() => { document.getElementById("file-list").scrollTop = 0; });
    await page.waitForSelector(entry("f00000.txt"));
    const all = await page.evaluate(() => ({
      n: __oskeliTest.selectedFiles.length, unmarked: document.querySelectorAll("#file-list .details-row:not(.select-mode-selected)").length,
    }));
    assert.deepStrictEqual(all, { n: N, unmarked: 0 });
  } finally {
    await closePage(s);
  }
});
