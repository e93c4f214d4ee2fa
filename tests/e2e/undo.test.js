"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir, WINE } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, clearToasts } = require("./support/page");

test.after(closeBrowser);

// Presses Ctrl+Z and waits for the toast that tells what happened.
async function undo(page) {
  await clearToasts(page);
  await page.keyboard.press("Control+z");
  await page.waitForSelector("#toast-container .toast", { timeout: 10000 });
  await page.waitForFunction(() => !__oskeliTest.undoBusy, null, { timeout: 10000 });
  return page.$$eval("#toast-container .toast", (els) => els.map((e) => e.textContent));
}

async function rename(page, from, to) {
  await page.click(entry(from));
  await page.keyboard.press("F2");
  await page.fill("#rename-input", to);
  await page.keyboard.press("Enter");
  await page.waitForSelector(entry(to + ".txt"), { timeout: 10000 });
}

async function recycle(page, names) {
  for (const n of names) await page.click(entry(n), { modifiers: ["Control"] });
  await page.keyboard.press("Delete");
  await page.click("#delete-confirm-btn");
  await settle(page);
}

test("Ctrl+Z undoes a rename, and refuses when the old name is taken since", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "a.txt": "A", "b.txt": "B" });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    await rename(page, "a.txt", "first");
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["b.txt", "first.txt"]);
    assert.deepStrictEqual(await undo(page), ["Undone: rename of \u201ca.txt\u201d"]);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["a.txt", "b.txt"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "a.txt"), "utf8"), "A");

    // The old name appeared again meanwhile: undo refuses and both files stay as they are.
    await rename(page, "b.txt", "second");
    fs.writeFileSync(path.join(root, "b.txt"), "new");
    assert.deepStrictEqual(await undo(page), ["Cannot undo: \u201cb.txt\u201d already exists"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "b.txt"), "utf8"), "new");
    assert.strictEqual(fs.readFileSync(path.join(root, "second.txt"), "utf8"), "B");

    // Nothing left on the stack.
    assert.deepStrictEqual(await undo(page), ["Nothing to undo"]);
  } finally {
    await closePage(s);
  }
});

// Wine's shell keeps what it deletes in the Linux desktop's trash, not in a "$Recycle.Bin" folder.
test("Ctrl+Z brings items back from the Recycle Bin, and refuses when a name is taken since",
  { skip: WINE && "wine's SHFileOperationW puts deleted items in the freedesktop trash, not $Recycle.Bin" }, async () => {
  const home = makeTempDir("oskeli-home-");
  const trash = path.join(home, ".local/share/Trash");
  const root = makeTree({ "one.txt": "1", "two.txt": "22", "sub/": { "three.txt": "333" }, "keep.txt": "k" });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    await recycle(page, ["one.txt", "sub"]);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["keep.txt", "two.txt"]);
    assert.deepStrictEqual(await undo(page), ["Undone: delete of 2 items"]);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["keep.txt", "one.txt", "sub", "two.txt"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "sub", "three.txt"), "utf8"), "333");
    assert.deepStrictEqual(fs.readdirSync(path.join(trash, "info")), []);

    // A new file took the name: undo refuses, the new file stays and the old one stays in the bin.
    await recycle(page, ["two.txt"]);
    fs.writeFileSync(path.join(root, "two.txt"), "newer");
    assert.deepStrictEqual(await undo(page), ["Cannot undo: \u201ctwo.txt\u201d already exists"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "two.txt"), "utf8"), "newer");
    assert.deepStrictEqual(fs.readdirSync(path.join(trash, "files")), ["two.txt"]);
  } finally {
    await closePage(s);
  }
});

// Copies or cuts `names` of the folder shown and pastes them into `into`.
async function paste(page, names, key, into) {
  for (const n of names) await page.click(entry(n), { modifiers: ["Control"] });
  await page.keyboard.press("Control+" + key);
  await go(page, winPath(into));
  await page.keyboard.press("Control+v");
  await page.waitForFunction(() => __oskeliTest.fileJobsPending > 0 || __oskeliTest.undoStack.length > 0, null, { timeout: 10000 });
  await settle(page);
}

test("Ctrl+Z undoes a copy (to the Recycle Bin, also the numbered copies) and a move", async () => {
  const home = makeTempDir("oskeli-home-");
  const trash = path.join(home, ".local/share/Trash");
  const src = makeTree({ "a.txt": "A", "b.txt": "B", "dir/": { "in.txt": "I" } });
  const dst = makeTree({ "b.txt": "old" });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(src));
    // b.txt meets a taken name and is kept beside it as "b (2).txt".
    const pasted = paste(page, ["a.txt", "b.txt", "dir"], "c", dst);
    await page.waitForSelector("#paste-conflict-modal", { state: "visible", timeout: 10000 });
    await page.click("#paste-conflict-keep");
    await pasted;
    assert.deepStrictEqual(fs.readdirSync(dst).sort(), ["a.txt", "b (2).txt", "b.txt", "dir"]);
    assert.ok((await undo(page)).includes("Undone: copy of 3 items"));
    assert.deepStrictEqual(fs.readdirSync(dst), ["b.txt"]);
    assert.strictEqual(fs.readFileSync(path.join(dst, "b.txt"), "utf8"), "old");
    assert.deepStrictEqual(fs.readdirSync(path.join(trash, "files")).sort(), ["a.txt", "b (2).txt", "dir"]);
    assert.deepStrictEqual(fs.readdirSync(src).sort(), ["a.txt", "b.txt", "dir"]);

    // A move goes back where it came from, under the old names.
    await go(page, winPath(src));
    await paste(page, ["a.txt", "dir"], "x", dst);
    assert.deepStrictEqual(fs.readdirSync(src), ["b.txt"]);
    assert.ok((await undo(page)).includes("Undone: move of 2 items"));
    assert.deepStrictEqual(fs.readdirSync(src).sort(), ["a.txt", "b.txt", "dir"]);
    assert.strictEqual(fs.readFileSync(path.join(src, "dir", "in.txt"), "utf8"), "I");
    assert.deepStrictEqual(fs.readdirSync(dst), ["b.txt"]);
  } finally {
    await closePage(s);
  }
});

test("Ctrl+Z refuses to move back over a name taken since", async () => {
  const home = makeTempDir("oskeli-home-");
  const src = makeTree({ "a.txt": "A" });
  const dst = makeTree({});
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(src));
    await paste(page, ["a.txt"], "x", dst);
    fs.writeFileSync(path.join(src, "a.txt"), "newer");
    assert.deepStrictEqual(await undo(page), ["Cannot undo: \u201ca.txt\u201d already exists"]);
    assert.strictEqual(fs.readFileSync(path.join(src, "a.txt"), "utf8"), "newer");
    assert.strictEqual(fs.readFileSync(path.join(dst, "a.txt"), "utf8"), "A");
  } finally {
    await closePage(s);
  }
});

test("Ctrl+Z is left alone while typing in a text field", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "a.txt": "A" });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    await rename(page, "a.txt", "moved");
    await page.focus("#search-box");
    await clearToasts(page);
    await page.keyboard.press("Control+z");
    await page.evaluate(() => backend.get_version());
    assert.strictEqual(await page.evaluate(() => __oskeliTest.undoStack.length), 1);
    assert.deepStrictEqual(fs.readdirSync(root), ["moved.txt"]);
  } finally {
    await closePage(s);
  }
});

// Presses a redo key and waits for what it did: a toast, or a file job that ended.
async function redo(page, key = "Control+y") {
  await clearToasts(page);
  await page.keyboard.press(key);
  await page.waitForSelector("#toast-container .toast", { timeout: 10000 });
  await page.waitForFunction(() => !__oskeliTest.undoBusy, null, { timeout: 10000 });
  await settle(page);
  return page.$$eval("#toast-container .toast", (els) => els.map((e) => e.textContent));
}

test("Ctrl+Y and Ctrl+Shift+Z do again what Ctrl+Z undid, until something new is done", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "a.txt": "A", "b.txt": "B" });
  const dst = makeTree({});
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    assert.deepStrictEqual(await redo(page), ["Nothing to redo"]);
    await rename(page, "a.txt", "first");
    await undo(page);
    assert.deepStrictEqual(await redo(page), ["Redone: rename of \u201ca.txt\u201d"]);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["b.txt", "first.txt"]);
    // What was done again can be undone again, and done once more with the other key.
    await undo(page);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["a.txt", "b.txt"]);
    assert.deepStrictEqual(await redo(page, "Control+Shift+Z"), ["Redone: rename of \u201ca.txt\u201d"]);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["b.txt", "first.txt"]);

    // Redo never replaces: a name taken meanwhile refuses.
    await undo(page);
    fs.writeFileSync(path.join(root, "first.txt"), "new");
    assert.deepStrictEqual(await redo(page), ["Cannot redo: \u201cfirst.txt\u201d already exists"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "a.txt"), "utf8"), "A");
    fs.rmSync(path.join(root, "first.txt"));

    // A move is done again into the folder it went to.
    await go(page, winPath(root));
    await paste(page, ["a.txt"], "x", dst);
    await undo(page);
    assert.deepStrictEqual([fs.readdirSync(root).sort(), fs.readdirSync(dst)], [["a.txt", "b.txt"], []]);
    assert.deepStrictEqual(await redo(page), ["Pasted 1 item"]);
    assert.deepStrictEqual([fs.readdirSync(root), fs.readdirSync(dst)], [["b.txt"], ["a.txt"]]);
    assert.ok((await undo(page)).includes("Undone: move of 1 item"));
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["a.txt", "b.txt"]);

    // Something new after an undo: there is nothing left to do again.
    await go(page, winPath(root));
    await rename(page, "b.txt", "second");
    await undo(page);
    await rename(page, "a.txt", "third");
    assert.deepStrictEqual(await redo(page), ["Nothing to redo"]);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["b.txt", "third.txt"]);
  } finally {
    await closePage(s);
  }
});
