"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry } = require("./support/page");

test.after(closeBrowser);

function dialogState(page) {
  return page.evaluate(() => ({
    open: Array.from(document.querySelectorAll(".custom-modal-overlay")).filter((o) => o.style.display === "flex").map((o) => o.id).join(","),
    focus: document.activeElement.id || document.activeElement.getAttribute("data-close") || document.activeElement.tagName,
  }));
}

// [case, how it opens ("keys:..." presses keys with "a.txt" selected; "click:#id" clicks),
//  focused on opening, keys typed then, dialog open afterwards, focused afterwards, files in the
//  folder afterwards]
const DIALOGS = [
  ["F2, typing and Enter rename", "keys:F2", "rename-input", ["n", "e", "w", "Enter"], "", "file-list", ["b.txt", "new.txt"]],
  ["Escape cancels a rename", "keys:F2", "rename-input", ["x", "Escape"], "", "file-list", ["a.txt", "b.txt"]],
  ["Ctrl+Shift+N, typing and Enter create a folder", "keys:Control+Shift+N", "newfolder-input", ["m", "a", "d", "e", "Enter"], "", "file-list", ["a.txt", "b.txt", "made"]],
  ["Escape cancels a new folder", "keys:Control+Shift+N", "newfolder-input", ["z", "Escape"], "", "file-list", ["a.txt", "b.txt"]],
  ["Delete starts on the Recycle Bin button; Escape cancels", "keys:Delete", "delete-confirm-btn", ["Escape"], "", "file-list", ["a.txt", "b.txt"]],
  ["Shift+Delete starts on Cancel; Enter cancels", "keys:Shift+Delete", "delete", ["Enter"], "", "file-list", ["a.txt", "b.txt"]],
  ["Tab stays inside the dialog", "keys:F2", "rename-input", ["Tab", "Tab", "Tab", "Tab"], "rename-modal", "rename-input", ["a.txt", "b.txt"]],
  ["the settings dialog focuses its first control; Escape gives the focus back", "click:#settings-btn", "theme-btn", ["Escape"], "", "settings-btn", ["a.txt", "b.txt"]],
  ["a dropdown inside a dialog closes first on Escape", "click:#settings-btn", "theme-btn", ["Enter", "Escape"], "settings-modal", "theme-btn", ["a.txt", "b.txt"]],
  ["the sort dialog: Enter on an option chooses it, Enter on Apply applies", "click:#more-btn,#more-sort-opt", "sort-apply-btn", ["Shift+Tab", "Enter", "Tab", "Enter"], "", "more-btn", ["a.txt", "b.txt"]],
];

test("dialogs: focus on opening, Enter submits, Escape cancels, the focus comes back", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    for (const [name, open, first, keys, openAfter, focusAfter, files] of DIALOGS) {
      const root = makeTree({ "a.txt": "a", "b.txt": "b" });
      await go(page, winPath(root));
      await page.click(entry("a.txt"));
      if (open.startsWith("keys:")) await page.keyboard.press(open.slice(5));
      else for (const sel of open.slice(6).split(",")) await page.click(sel);
      assert.strictEqual((await dialogState(page)).focus, first, `${name}: focus on opening`);
      for (const k of keys) await page.keyboard.press(k);
      await settle(page);
      await page.waitForFunction((want) => Array.from(document.querySelectorAll(".custom-modal-overlay"))
        .filter((o) => o.style.display === "flex").map((o) => o.id).join(",") === want, openAfter, { timeout: 5000 }).catch(() => {});
      const got = await dialogState(page);
      assert.strictEqual(got.open, openAfter, `${name}: dialogs open`);
      assert.strictEqual(got.focus, focusAfter, `${name}: focus afterwards`);
      assert.deepStrictEqual(fs.readdirSync(root).sort(), files, `${name}: files`);
      if (name.startsWith("the sort dialog")) assert.deepStrictEqual(await page.evaluate(() => [__oskeliTest.sortField, __oskeliTest.sortDirection]), ["type", "desc"]);
      await page.evaluate(() => { document.querySelectorAll(".custom-modal-overlay").forEach((o) => { if (o.style.display === "flex") __oskeliTest.closeModal(o.id); }); });
      await page.evaluate(() => __oskeliTest.SETTINGS_MENUS.forEach((p) => __oskeliTest.closeMenu(document.getElementById(p[1]))));
    }
  } finally {
    await closePage(s);
  }
});

test("rename onto a taken name says so inside the dialog and changes nothing", async () => {
  const root = makeTree({ "a.txt": "A", "b.txt": "B", "sub/": {} });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    const errorLine = () => page.evaluate(() => {
      const el = document.getElementById("rename-error");
      return el.hidden ? null : el.textContent;
    });
    // [typed name for a.txt, message under the field]
    const cases = [
      ["b", 'There is already an item named "b.txt" in this folder.'],
      ["sub", null],   // "sub.txt" is free: a folder named "sub" does not take it
    ];
    for (const [typed, message] of cases) {
      await page.click(entry("a.txt"));
      await page.keyboard.press("F2");
      assert.strictEqual(await errorLine(), null, "no message on opening");
      await page.keyboard.type(typed);
      await page.keyboard.press("Enter");
      await settle(page);
      const open = await page.evaluate(() => document.getElementById("rename-modal").style.display === "flex");
      if (message) {
        assert.strictEqual(open, true, `${typed}: the dialog stays open`);
        assert.strictEqual(await errorLine(), message);
        assert.strictEqual(await page.evaluate(() => document.activeElement.id), "rename-input", "the field keeps the focus");
        // The message sits inside the dialog, under the field.
        const [line, field, shell] = await Promise.all(["#rename-error", "#rename-input", "#rename-modal .modal-shell"].map((sel) => page.locator(sel).boundingBox()));
        assert.ok(line.y >= field.y + field.height && line.y + line.height <= shell.y + shell.height, "under the field, inside the dialog");
        assert.deepStrictEqual(fs.readdirSync(root).sort(), ["a.txt", "b.txt", "sub"]);
        assert.strictEqual(fs.readFileSync(path.join(root, "b.txt"), "utf8"), "B");
        // Typing again clears the message; Escape leaves.
        await page.keyboard.press("Backspace");
        assert.strictEqual(await errorLine(), null, "typing clears the message");
        await page.keyboard.press("Escape");
      } else {
        assert.strictEqual(open, false, `${typed}: renamed`);
        assert.deepStrictEqual(fs.readdirSync(root).sort(), ["b.txt", "sub", "sub.txt"]);
        assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFilePath.split("\\").pop()), "sub.txt", "the selection follows the new name");
      }
    }
  } finally {
    await closePage(s);
  }
});
