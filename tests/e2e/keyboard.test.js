"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

// The state a key can change, as short texts.
function keyState(page) {
  return page.evaluate(() => {
    const name = (p) => (p ? p.split("\\").pop() : p);
    const open = Array.from(document.querySelectorAll(".custom-modal-overlay"))
      .filter((o) => o.style.display === "flex").map((o) => o.id);
    return {
      folder: name(__oskeliTest.currentPath.replace(/\\+$/, "")),
      mode: __oskeliTest.selectMode,
      set: __oskeliTest.selectedFiles.length,
      clip: __oskeliTest.clipboard.operation + ":" + __oskeliTest.clipboard.files.map(name).join(","),
      dialogs: open.join(","),
      focus: document.activeElement.id || document.activeElement.tagName,
      addr: document.getElementById("addr-input").style.display !== "none",
      confirm: document.getElementById("delete-confirm-text").textContent,
      toasts: Array.from(document.querySelectorAll("#toast-container .toast")).map((t) => t.textContent),
    };
  });
}

// [case, set-up, keys, expected part of the state]. Set-ups: "a" plain click on a.txt,
// "ab" a and b in select mode, "sub" plain click on the folder, "search" focus in the search
// field holding text, "sort" the sort dialog open, "clip" a.txt on the page clipboard and the view in another folder.
const KEYS = [
  ["Ctrl+A selects every shown entry", null, ["Control+a"], { mode: true, set: 4 }],
  ["Ctrl+A works with a dialog open", "sort", ["Control+a"], { mode: true, set: 4, dialogs: "sort-modal" }],
  ["Ctrl+A in the search field selects its text", "search", ["Control+a"], { mode: false, set: 0, focus: "search-box" }],
  ["Escape ends select mode", "ab", ["Escape"], { mode: false, set: 0 }],
  ["Escape ends select mode while typing", "ab+search", ["Escape"], { mode: false }],
  ["Ctrl+C copies the set", "ab", ["Control+c"], { clip: "copy:a.txt,b.txt", toasts: ["Copied 2 items"] }],
  ["Ctrl+C copies the single selection outside select mode", "a", ["Control+c"], { clip: "copy:a.txt", toasts: ["Copied 1 item"] }],
  ["Ctrl+C with nothing selected", null, ["Control+c"], { clip: "null:", toasts: ["No files selected"] }],
  ["Ctrl+X cuts the set (letters in either case)", "ab", ["Control+Shift+X", "Control+X"], { clip: "cut:a.txt,b.txt", toasts: ["Cut 2 items"] }],
  ["Ctrl+C with a dialog open does nothing", "ab+sort", ["Control+c"], { clip: "null:", toasts: [] }],
  ["Ctrl+V pastes the page clipboard", "clip", ["Control+v"], { folder: "dst", toasts: ["Pasted 1 item"] }],
  ["Ctrl+V with an empty clipboard does nothing", null, ["Control+v"], { toasts: [] }],
  ["Ctrl+F focuses the search field", null, ["Control+f"], { focus: "search-box" }],
  ["Ctrl+L opens the address editor", null, ["Control+l"], { addr: true, focus: "addr-input" }],
  ["Ctrl+Shift+N opens the new-folder dialog", null, ["Control+Shift+N"], { dialogs: "newfolder-modal" }],
  ["Ctrl+N alone does nothing", null, ["Control+n"], { dialogs: "" }],
  ["Delete asks to move the selection to the Recycle Bin", "a", ["Delete"], { dialogs: "delete-confirm-modal", confirm: 'Move "a.txt" to the Recycle Bin?' }],
  ["Shift+Delete asks to delete permanently", "a", ["Shift+Delete"], { dialogs: "delete-confirm-modal", confirm: 'Permanently delete "a.txt"? This cannot be undone.' }],
  ["Delete in select mode asks for the set", "ab", ["Delete"], { confirm: "Move these 2 items to the Recycle Bin?" }],
  ["Delete with a dialog open does nothing", "a+sort", ["Delete"], { dialogs: "sort-modal", confirm: "" }],
  ["Ctrl+Delete does nothing", "a", ["Control+Delete"], { dialogs: "" }],
  ["Delete while typing does nothing", "a+search", ["Delete"], { dialogs: "" }],
  ["F2 opens the rename dialog", "a", ["F2"], { dialogs: "rename-modal" }],
  ["Backspace goes up", null, ["Backspace"], { folder: "kb" }],
  ["Backspace while typing edits the field", "search", ["Backspace"], { folder: "inner" }],
  ["Enter opens the single selection", "sub", ["Enter"], { folder: "sub" }],
  ["Enter without a selection does nothing", null, ["Enter"], { folder: "inner" }],
  ["Alt+Up goes up", null, ["Alt+ArrowUp"], { folder: "kb" }],
  ["Alt+Left goes back, Alt+Right forward", null, ["Alt+ArrowUp", "Alt+ArrowLeft"], { folder: "inner" }],
  ["Alt+Right after Back", null, ["Alt+ArrowUp", "Alt+ArrowLeft", "Alt+ArrowRight"], { folder: "kb" }],
];

test("keyboard: the shortcut table with its typing and open-dialog guards", async () => {
  const root = makeTree({ "kb/": { "inner/": { "a.txt": "a", "b.txt": "b", "c.txt": "c", "sub/": {} }, "dst/": {} } });
  const inner = winPath(path.join(root, "kb", "inner"));
  const s = await openApp();
  try {
    const { page } = s;
    for (const [name, setup, keys, want] of KEYS) {
      fs.rmSync(path.join(root, "kb", "dst"), { recursive: true, force: true });
      fs.mkdirSync(path.join(root, "kb", "dst"));
      await page.evaluate(() => {
        document.querySelectorAll(".custom-modal-overlay").forEach((o) => { o.style.display = "none"; });
        __oskeliTest.clipboard = { files: [], operation: null };
        document.getElementById("delete-confirm-text").textContent = "";
        __oskeliTest.closeAddressEditor();
        document.activeElement.blur();
      });
      await go(page, inner);
      const parts = (setup || "").split("+");
      if (parts.includes("a")) await page.click(entry("a.txt"));
      if (parts.includes("sub")) await page.click(entry("sub"));
      if (parts.includes("ab")) {
        await page.click(entry("a.txt"), { modifiers: ["Control"] });
        await page.click(entry("b.txt"), { modifiers: ["Control"] });
      }
      if (parts.includes("clip")) {
        await page.evaluate(() => { __oskeliTest.clipboard = { files: [lastEntries.find((e) => e.name === "a.txt").path], operation: "copy" }; });
        await go(page, winPath(path.join(root, "kb", "dst")));
      }
      if (parts.includes("search")) await page.fill("#search-box", "abc");
      if (parts.includes("sort")) await page.evaluate(() => __oskeliTest.openSortModal());
      await clearToasts(page);
      for (const k of keys) await page.keyboard.press(k);
      await settle(page);
      const got = await keyState(page);
      for (const key of Object.keys(want)) assert.deepStrictEqual(got[key], want[key], `${name}: ${key}`);
      if (name.startsWith("Ctrl+A in the search")) {
        assert.deepStrictEqual(await page.evaluate(() => {
          const f = document.getElementById("search-box");
          return [f.selectionStart, f.selectionEnd];
        }), [0, 3]);
      }
      if (name.startsWith("Backspace while typing")) assert.strictEqual(await page.inputValue("#search-box"), "ab");
      if (name.startsWith("Ctrl+V pastes")) assert.deepStrictEqual(fs.readdirSync(path.join(root, "kb", "dst")), ["a.txt"]);
      await page.evaluate(() => { __oskeliTest.exitSelectMode(); __oskeliTest.exitSearch(); __oskeliTest.clearSelection(); });
    }
  } finally {
    await closePage(s);
  }
});

test("F5 lists the folder again and does not reload the page", async () => {
  const root = makeTree({ "one.txt": "1" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await page.evaluate(() => { window.__stillHere = true; });
    fs.writeFileSync(path.join(root, "two.txt"), "2");
    await page.keyboard.press("F5");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => window.__stillHere), true);
    assert.strictEqual(await page.$$eval(entry("two.txt"), (els) => els.length), 1);
    // Also while typing in a field, F5 never reloads.
    await page.focus("#search-box");
    await page.keyboard.press("F5");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => window.__stillHere), true);
  } finally {
    await closePage(s);
  }
});

test("copy and cut, then paste: the files on disk", async () => {
  const root = makeTree({ "src/": { "a.txt": "alpha", "b.txt": "beta", "c/": { "deep.txt": "deep" } }, "dst1/": {}, "dst2/": {} });
  const W = (p) => winPath(path.join(root, p));
  const ls = (p) => fs.readdirSync(path.join(root, p)).sort();
  const s = await openApp();
  try {
    const { page } = s;
    const pasteOffered = async () => {
      await page.mouse.move(1000, 690);
      await page.mouse.down({ button: "right" });
      await page.mouse.up({ button: "right" });
      const labels = await page.$$eval("#context-menu .ctx-item", (els) => els.map((e) => e.textContent));
      await page.mouse.click(1000, 690);
      return labels.includes("Paste");
    };
    // Copy a file and a folder with the toolbar, paste them twice into two folders.
    await go(page, W("src"));
    await page.click(entry("a.txt"), { modifiers: ["Control"] });
    await page.click(entry("c"), { modifiers: ["Control"] });
    await page.click("#copy-btn");
    await go(page, W("dst1"));
    assert.strictEqual(await pasteOffered(), true);
    await clearToasts(page);
    await page.keyboard.press("Control+v");
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Pasted 2 items"]);
    assert.deepStrictEqual(ls("dst1"), ["a.txt", "c"]);
    assert.strictEqual(fs.readFileSync(path.join(root, "dst1", "c", "deep.txt"), "utf8"), "deep");
    // The paste lists the folder, and the page then refreshes it once more: wait for the drawing.
    await page.waitForFunction(() => document.querySelectorAll("#file-list .file-item").length === 2, null, { timeout: 5000 })
      .catch(() => {});
    assert.deepStrictEqual(await page.$$eval("#file-list .file-item", (els) => els.length), 2, "the folder is listed again");
    assert.strictEqual(await pasteOffered(), true, "a copied list can be pasted again");
    await go(page, W("dst2"));
    await page.keyboard.press("Control+v");
    await settle(page);
    assert.deepStrictEqual(ls("dst2"), ["a.txt", "c"]);
    assert.deepStrictEqual(ls("src"), ["a.txt", "b.txt", "c"]);

    // Cut through the item menu; the paste moves the file and empties the page clipboard.
    await go(page, W("src"));
    await page.mouse.move(10, 10);
    const box = await page.locator(entry("b.txt")).boundingBox();
    await page.mouse.move(box.x + 20, box.y + 20);
    await page.mouse.down({ button: "right" });
    await page.mouse.up({ button: "right" });
    await clearToasts(page);
    await page.click('#context-menu .ctx-item:text-is("Cut")');
    assert.deepStrictEqual(await toasts(page), ["Cut 1 item"]);
    await go(page, W("dst1"));
    await page.mouse.move(1000, 690);
    await page.mouse.down({ button: "right" });
    await page.mouse.up({ button: "right" });
    await page.click('#context-menu .ctx-item:text-is("Paste")');
    await settle(page);
    assert.deepStrictEqual(ls("src"), ["a.txt", "c"]);
    assert.deepStrictEqual(ls("dst1"), ["a.txt", "b.txt", "c"]);
    assert.strictEqual(await pasteOffered(), false, "a cut list is pasted once");
  } finally {
    await closePage(s);
  }
});
