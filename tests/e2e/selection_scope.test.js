"use strict";
// Actions apply only to entries of the folder shown: moving the view elsewhere ends the
// selection, and a path that is not shown is never deleted, renamed, copied or cut.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, menuLabels, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

const dialogsOpen = (page) => page.evaluate(() => Array.from(document.querySelectorAll(".custom-modal-overlay"))
  .filter((o) => o.style.display === "flex").map((o) => o.id));

const selectionState = (page) => page.evaluate(() => ({
  single: __oskeliTest.selectedFilePath, mode: __oskeliTest.selectMode, set: __oskeliTest.selectedFiles.length,
  marked: document.querySelectorAll("#file-list .selected, #file-list .select-mode-selected").length,
  status: document.getElementById("sb-sel").textContent,
}));

async function waitForEntry(page, name) {
  await page.waitForSelector(entry(name), { timeout: 10000 });
  await settle(page);
}

// Presses each key in the file view and checks that nothing was offered or done.
async function assertNothingActs(page, label) {
  for (const key of ["Delete", "Shift+Delete", "F2", "Control+c", "Control+x"]) {
    await clearToasts(page);
    await page.keyboard.press(key);
    assert.deepStrictEqual(await dialogsOpen(page), [], label + ": " + key + " opens nothing");
    const shown = await toasts(page);
    const want = { F2: ["No file selected"], "Control+c": ["No files selected"], "Control+x": ["No files selected"] }[key] || [];
    assert.deepStrictEqual(shown, want, label + ": " + key);
  }
  assert.deepStrictEqual(await page.evaluate(() => __oskeliTest.clipboard.files), [], label + ": clipboard");
}

test("the folder just opened is not deleted: selection ends when the view moves", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    // [case, selection to make: "single" (plain click) or "set" (Ctrl-clicks), how the view moves]
    const MOVES = [
      ["double-click opens the selected folder", "single", async (r) => { await page.dblclick(entry("sub")); await waitForEntry(page, "inner.txt"); }],
      ["Up", "single", async () => { await page.click("#up-btn"); await waitForEntry(page, "a.txt"); }],
      ["Up in select mode", "set", async () => { await page.click("#up-btn"); await waitForEntry(page, "a.txt"); }],
      ["Back", "single", async () => { await page.click("#back-btn"); await waitForEntry(page, "a.txt"); }],
      ["Forward", "single", async () => {
        await page.click("#back-btn"); await waitForEntry(page, "a.txt");
        await page.click(entry("a.txt"));
        await page.click("#forward-btn"); await waitForEntry(page, "inner.txt");
      }],
      ["a breadcrumb segment", "single", async (r) => {
        await page.click(`#breadcrumb .crumb-seg:text-is("${r.name}")`);
        await page.keyboard.press("Escape");
        await waitForEntry(page, "a.txt");
      }],
      ["a typed address", "single", async (r) => {
        await page.keyboard.press("Control+l");
        await page.fill("#addr-input", winPath(path.join(r.root, "sub")));
        await page.keyboard.press("Enter");
        await waitForEntry(page, "inner.txt");
      }],
      ["a typed address in select mode", "set", async (r) => {
        await page.keyboard.press("Control+l");
        await page.fill("#addr-input", winPath(path.join(r.root, "sub")));
        await page.keyboard.press("Enter");
        await waitForEntry(page, "inner.txt");
      }],
      ["a sidebar folder", "single", async (r) => {
        await page.click('#sidebar .special-item[data-path="desktop"]');
        await page.waitForFunction((from) => __oskeliTest.currentPath !== from, winPath(r.root), { timeout: 10000 });
        await settle(page);
      }],
      ["the drive picker", "single", async () => {
        await page.click("#drive-btn");
        await page.click('#drive-menu .dd-row[data-drive="C:\\\\"]');
        await waitForEntry(page, "tmp");
      }],
      ["the downloads view and back", "single", async () => {
        await page.click("#downloads-btn");
        await page.waitForFunction(() => __oskeliTest.isDownloadsView && !__oskeliTest.toggleLock, null, { timeout: 10000 });
        await page.click("#downloads-btn");
        await waitForEntry(page, "sub");
      }],
    ];
    for (const [label, kind, move] of MOVES) {
      const root = makeTree({ "sub/": { "inner.txt": "i" }, "a.txt": "a" });
      const r = { root, name: path.basename(root) };
      const before = JSON.stringify([fs.readdirSync(root), fs.readdirSync(path.join(root, "sub"))]);
      // Every case starts in root with root\sub visited after it, so Back and Up lead out of sub.
      await go(page, winPath(root));
      if (label.startsWith("Up") || label === "Back" || label === "Forward" || label === "a breadcrumb segment") {
        await go(page, winPath(path.join(root, "sub")));
        if (kind === "single") await page.click(entry("inner.txt"));
        else { await page.click(entry("inner.txt"), { modifiers: ["Control"] }); }
      } else if (kind === "single") {
        await page.click(entry(label.startsWith("double") ? "sub" : "a.txt"));
      } else {
        await page.click(entry("a.txt"), { modifiers: ["Control"] });
        await page.click(entry("sub"), { modifiers: ["Control"] });
      }
      const made = await selectionState(page);
      assert.ok(made.single !== null || made.set > 0, label + ": something was selected");
      await move(r);
      await page.click("#statusbar");  // the focus leaves any field the move used
      await assertNothingActs(page, label);
      const now = await selectionState(page);
      assert.deepStrictEqual(now, { single: null, mode: false, set: 0, marked: 0, status: "" }, label);
      await page.keyboard.press("Escape");
      assert.strictEqual(JSON.stringify([fs.readdirSync(root), fs.readdirSync(path.join(root, "sub"))]), before, label + ": nothing on disk changed");
    }
  } finally {
    await closePage(s);
  }
});

test("a selected path that is not shown is ignored by every action", async () => {
  const root = makeTree({ "sub/": { "inner.txt": "i" }, "a.txt": "a" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(path.join(root, "sub")));
    // The selection names an entry of another folder (as a stale selection would).
    await page.evaluate((p) => { __oskeliTest.selectedFilePath = p; __oskeliTest.renameTarget = p; }, winPath(path.join(root, "a.txt")));
    await assertNothingActs(page, "single selection elsewhere");
    await page.evaluate((p) => { __oskeliTest.enterSelectMode(p); }, winPath(path.join(root, "a.txt")));
    await clearToasts(page);
    await page.keyboard.press("Delete");
    assert.deepStrictEqual(await dialogsOpen(page), [], "select-mode set elsewhere: Delete");
    await page.keyboard.press("Control+c");
    assert.deepStrictEqual(await toasts(page), ["No files selected"]);
    assert.ok(fs.existsSync(path.join(root, "a.txt")));

    // An item menu left open while the view moves (Backspace goes up) closes with it.
    await page.keyboard.press("Escape");
    await rightClick(page, entry("inner.txt"));
    assert.ok(await menuLabels(page), "the item menu is open");
    await page.keyboard.press("Backspace");
    await waitForEntry(page, "a.txt");
    assert.strictEqual(await menuLabels(page), null, "the menu of the folder left behind is closed");
  } finally {
    await closePage(s);
  }
});

test("after a rename the selection follows the item to its new name", async () => {
  const root = makeTree({ "old.txt": "o", "other.txt": "x" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.click(entry("old.txt"));
    await page.keyboard.press("F2");
    await page.fill("#rename-input", "new");
    await page.click("#rename-submit-btn");
    await page.waitForSelector(entry("new.txt"), { timeout: 10000 });
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFilePath), winPath(path.join(root, "new.txt")));
    assert.strictEqual(await page.$$eval("#file-list .selected", (els) => els.map((e) => e.getAttribute("data-path").split("\\").pop()).join()), "new.txt");
    await page.keyboard.press("F2");
    assert.strictEqual(await page.inputValue("#rename-input"), "new", "F2 renames the item under its new name");
    await page.click('#rename-modal button:text-is("Cancel")');
    // A rename the host refuses (the name is taken) leaves the selection where it was.
    await page.keyboard.press("F2");
    await page.fill("#rename-input", "other");
    await page.click("#rename-submit-btn");
    // The host's refusal is told inside the dialog.
    await page.waitForSelector("#rename-error:not([hidden])", { timeout: 10000 });
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFilePath), winPath(path.join(root, "new.txt")), "still on the item");
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["new.txt", "other.txt"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "other.txt"), "utf8"), "x");
  } finally {
    await closePage(s);
  }
});

test("a drive root is not offered for Rename, Delete or Cut", async () => {
  const root = makeTree({ "a.txt": "a" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    // A listing holding drive roots (as a view of drives would).
    await page.evaluate(() => {
      const proto = lastEntries[0];
      __oskeliTest.renderEntries([Object.assign({}, proto, { name: "E:", path: "E:\\", is_dir: true }),
        Object.assign({}, proto, { name: "D:", path: "D:", is_dir: true })]);
    });
    await rightClick(page, '#file-list [data-path="E:\\\\"]');
    const labels = await menuLabels(page);
    assert.ok(labels && labels.includes("Copy") && labels.includes("Properties"), String(labels));
    for (const hidden of ["Rename", "Delete", "Cut"]) assert.ok(!labels.includes(hidden), hidden + " in " + labels);
    await page.keyboard.press("Escape");
    await page.click("#statusbar");
    await page.click('#file-list [data-path="D:"]');
    await clearToasts(page);
    await page.keyboard.press("Delete");
    await page.keyboard.press("F2");
    assert.deepStrictEqual(await dialogsOpen(page), []);
    assert.deepStrictEqual(await toasts(page), ["No file selected"]);
    await page.click('#file-list [data-path="D:"]', { modifiers: ["Control"] });
    await page.click('#file-list [data-path="E:\\\\"]', { modifiers: ["Control"] });
    await clearToasts(page);
    await page.keyboard.press("Control+x");
    await page.keyboard.press("Delete");
    assert.deepStrictEqual(await toasts(page), ["No files selected"]);
    assert.deepStrictEqual(await dialogsOpen(page), []);
  } finally {
    await closePage(s);
  }
});
