// Pasting onto taken names: the page asks per item before anything is written, and the files
// on disk afterwards are what the user chose; pastes into the items' own folder make copies.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

const DIALOG = "#paste-conflict-modal";

// Every file below a folder with its contents ("dir" for a folder), by relative path.
function onDisk(root) {
  const out = {};
  const walk = (rel) => {
    for (const name of fs.readdirSync(path.join(root, rel)).sort()) {
      const r = rel ? rel + "/" + name : name;
      if (fs.statSync(path.join(root, r)).isDirectory()) { out[r] = "dir"; walk(r); } else out[r] = fs.readFileSync(path.join(root, r), "utf8");
    }
  };
  walk("");
  return out;
}

// Puts the named entries of `folder` on the page clipboard the way a user does: select mode,
// then the toolbar's Copy or Cut.
async function clip(page, folder, names, button) {
  await go(page, folder);
  for (const name of names) await page.click(entry(name), { modifiers: ["Control"] });
  await page.click(button);
}

const dialogOpen = (page) => page.evaluate(() => document.getElementById("paste-conflict-modal").style.display === "flex");
const dialogText = (page) => page.textContent("#paste-conflict-text");

// Waits for the question about `name` (the dialog may already show the previous one).
async function askedAbout(page, name) {
  await page.waitForFunction((n) => document.getElementById("paste-conflict-modal").style.display === "flex" &&
    document.getElementById("paste-conflict-text").textContent.includes('"' + n + '"'), name, { timeout: 10000 });
}

async function paste(page) {
  await clearToasts(page);
  await page.keyboard.press("Control+v");
}

test("paste conflicts: one question per item, nothing written before the last answer", async () => {
  const root = makeTree({
    "src/": { "a.txt": "new a", "b.txt": "new b", "c.txt": "new c", "d.txt": "new d", "F/": { "in.txt": "new" } },
    "dst/": { "a.txt": "old a", "b.txt": "old b", "c.txt": "old c", "F/": { "old.txt": "old" } },
  });
  const dst = path.join(root, "dst");
  const s = await openApp();
  try {
    const { page } = s;
    await clip(page, winPath(path.join(root, "src")), ["a.txt", "b.txt", "c.txt", "d.txt", "F"], "#copy-btn");
    await go(page, winPath(dst));
    const before = onDisk(dst);
    await paste(page);

    await askedAbout(page, "a.txt");
    const a11y = await page.evaluate(() => {
      const d = document.getElementById("paste-conflict-modal");
      return [d.getAttribute("role"), d.getAttribute("aria-modal"),
        document.getElementById(d.getAttribute("aria-labelledby")).textContent, document.activeElement.id];
    });
    assert.deepStrictEqual(a11y, ["dialog", "true", "Replace or skip", "paste-conflict-keep"]);
    assert.strictEqual(await page.textContent("#paste-conflict-count"), "1 of 4");
    assert.strictEqual(await dialogText(page), 'The destination already has a file named "a.txt".');
    await page.click("#paste-conflict-replace");
    await askedAbout(page, "b.txt");
    await page.click("#paste-conflict-skip");
    await askedAbout(page, "c.txt");
    await page.click("#paste-conflict-keep");
    await askedAbout(page, "F");
    assert.strictEqual(await dialogText(page), 'The destination already has a folder named "F".');
    assert.strictEqual(await page.textContent("#paste-conflict-note"), "Replace merges the two folders: files with the same names inside are replaced.");
    assert.strictEqual(await page.isVisible("#paste-conflict-all"), false, "no later conflicts to apply it to");
    await settle(page);
    assert.deepStrictEqual(onDisk(dst), before, "nothing is written while the user is asked");
    await page.click("#paste-conflict-replace");
    await settle(page);

    assert.strictEqual(await dialogOpen(page), false);
    assert.deepStrictEqual(await toasts(page), ["Pasted 4 items"], "replaced, kept both and plain items count; skipped ones do not");
    assert.deepStrictEqual(onDisk(dst), {
      "F": "dir", "F/in.txt": "new", "F/old.txt": "old", "a.txt": "new a", "b.txt": "old b", "c (2).txt": "new c", "c.txt": "old c", "d.txt": "new d",
    });
    assert.strictEqual(onDisk(path.join(root, "src"))["a.txt"], "new a", "a copy leaves the source");
  } finally {
    await closePage(s);
  }
});

test("paste conflicts: do this for all remaining conflicts, numbering and Enter", async () => {
  const root = makeTree({
    "src/": { "x.txt": "1", "y.txt": "2", "z.txt": "3" },
    "dst/": { "x.txt": "old", "y.txt": "old", "z.txt": "old" },
  });
  const dst = path.join(root, "dst");
  const s = await openApp();
  try {
    const { page } = s;
    await clip(page, winPath(path.join(root, "src")), ["x.txt", "y.txt", "z.txt"], "#copy-btn");
    await go(page, winPath(dst));
    // Keep both for all three from the first question.
    await paste(page);
    await askedAbout(page, "x.txt");
    await page.check("#paste-conflict-all");
    await page.click("#paste-conflict-keep");
    await settle(page);
    assert.strictEqual(await dialogOpen(page), false, "no further questions");
    assert.deepStrictEqual(await toasts(page), ["Pasted 3 items"]);
    // The same paste again: the checkbox starts unticked; Enter answers Keep both and the
    // next free number is taken; then Skip for the rest.
    await paste(page);
    await askedAbout(page, "x.txt");
    assert.strictEqual(await page.isChecked("#paste-conflict-all"), false);
    await page.keyboard.press("Enter");
    await askedAbout(page, "y.txt");
    await page.check("#paste-conflict-all");
    await page.click("#paste-conflict-skip");
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Pasted 1 item"]);
    assert.deepStrictEqual(onDisk(dst), {
      "x (2).txt": "1", "x (3).txt": "1", "x.txt": "old", "y (2).txt": "2", "y.txt": "old", "z (2).txt": "3", "z.txt": "old",
    });
    // Replace for all: every old file gets the new contents.
    await paste(page);
    await askedAbout(page, "x.txt");
    await page.check("#paste-conflict-all");
    await page.click("#paste-conflict-replace");
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Pasted 3 items"]);
    assert.deepStrictEqual([onDisk(dst)["x.txt"], onDisk(dst)["y.txt"], onDisk(dst)["z.txt"]], ["1", "2", "3"]);
  } finally {
    await closePage(s);
  }
});

test("paste conflicts: Cancel and Escape write nothing and keep the cut list", async () => {
  const root = makeTree({ "src/": { "a.txt": "new", "free.txt": "free" }, "dst/": { "a.txt": "old" } });
  const s = await openApp();
  try {
    const { page } = s;
    await clip(page, winPath(path.join(root, "src")), ["a.txt", "free.txt"], "#cut-btn");
    await go(page, winPath(path.join(root, "dst")));
    const before = onDisk(root);
    for (const how of ["button", "Escape"]) {
      await paste(page);
      await askedAbout(page, "a.txt");
      if (how === "button") await page.click("#paste-conflict-cancel");
      else await page.keyboard.press("Escape");
      await settle(page);
      assert.strictEqual(await dialogOpen(page), false, how);
      assert.deepStrictEqual(onDisk(root), before, how + ": nothing moved, not even the item without conflict");
      assert.deepStrictEqual(await toasts(page), [], how);
      assert.deepStrictEqual(await page.evaluate(() => __oskeliTest.clipboard.files.length), 2, how + ": the cut list stays");
    }
    // Answered this time: the cut moves both, the kept-both one under its new name.
    await paste(page);
    await askedAbout(page, "a.txt");
    await page.click("#paste-conflict-keep");
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Pasted 2 items"]);
    assert.deepStrictEqual(onDisk(root), { "dst": "dir", "dst/a (2).txt": "new", "dst/a.txt": "old", "dst/free.txt": "free", "src": "dir" });
  } finally {
    await closePage(s);
  }
});

test("paste into the items' own folder makes copies named as Windows names them", async () => {
  const root = makeTree({ "src/": { "a.txt": "a", "README": "r", "F/": { "in.txt": "x" } } });
  const src = path.join(root, "src");
  const s = await openApp();
  try {
    const { page } = s;
    await clip(page, winPath(src), ["a.txt", "README", "F"], "#copy-btn");
    for (let round = 0; round < 2; round++) {
      await paste(page);
      await settle(page);
      assert.strictEqual(await dialogOpen(page), false, "no question for a copy beside its original");
      assert.deepStrictEqual(await toasts(page), ["Pasted 3 items"]);
    }
    assert.deepStrictEqual(onDisk(src), {
      "F": "dir", "F/in.txt": "x", "F - Copy": "dir", "F - Copy/in.txt": "x", "F - Copy (2)": "dir", "F - Copy (2)/in.txt": "x",
      "README": "r", "README - Copy": "r", "README - Copy (2)": "r", "a - Copy (2).txt": "a", "a - Copy.txt": "a", "a.txt": "a",
    });
    await page.waitForFunction(() => document.querySelectorAll("#file-list .file-item").length === 9, null, { timeout: 10000 });
    // A cut into the same folder changes nothing.
    await clip(page, winPath(src), ["a.txt"], "#cut-btn");
    const before = onDisk(src);
    await paste(page);
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Pasted 0 items"]);
    assert.deepStrictEqual(onDisk(src), before);
  } finally {
    await closePage(s);
  }
});
