"use strict";
// Rename, New folder and New file take one plain name: a name that is a path, or one Windows
// refuses, is turned away in the dialog and nothing is made, moved or renamed.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, chooseMenu, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

const BAD = 'A name cannot contain \\ / : * ? " < > |, be "." or "..", or end in a space or a dot';
const EMPTY = "Type a name first";
const RESERVED = "Windows keeps this name for a device: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 cannot be used, with or without an extension";

// Every name below the fixture folder, with file contents, to see that nothing changed.
function snapshot(root) {
  const out = [];
  const walk = (dir, rel) => {
    for (const name of fs.readdirSync(dir).sort()) {
      const p = path.join(dir, name);
      const r = rel ? rel + "/" + name : name;
      if (fs.statSync(p).isDirectory()) { out.push(r + "/"); walk(p, r); } else out.push(r + "=" + fs.readFileSync(p, "utf8"));
    }
  };
  walk(root, "");
  return out;
}

// Typed names refused in all three dialogs, with the toast they get.
const NAMES = [
  ["..\\x", BAD], ["a\\b", BAD], ["C:\\x", BAD], ["a/b", BAD], ["../x", BAD], ["x:y", BAD], ["what?", BAD],
  ["star*", BAD], ['say"hi', BAD], ["<a>", BAD], ["p|q", BAD], ["ends.", BAD], ["ends. ", BAD], [".", BAD],
  ["..", BAD], ["tab\there", BAD], ["   ", EMPTY],
  ["CON", RESERVED], ["nul.txt", RESERVED], ["Com1 .log", RESERVED], ["lpt\u00B2", RESERVED],
];

const DIALOGS = {
  "New Folder": { modal: "newfolder-modal", field: "#newfolder-input", submit: "#newfolder-create-btn" },
  "New File": { modal: "newfile-modal", field: "#newfile-input", submit: "#newfile-create-btn" },
  Rename: { modal: "rename-modal", field: "#rename-input", submit: "#rename-submit-btn" },
};

async function watchShake(page, selector) {
  await page.evaluate((sel) => {
    window.__shaken = false;
    const el = document.querySelector(sel);
    new MutationObserver(() => { if (el.classList.contains("shake")) window.__shaken = true; }).observe(el, { attributes: true });
  }, selector);
}

async function openDialog(page, label, withExtension) {
  if (label === "Rename") {
    await page.evaluate((on) => { document.getElementById("rename-ext-check").checked = on; }, withExtension);
    await page.click(entry("item.txt"));
    await page.keyboard.press("F2");
  } else if (label === "New Folder") {
    await page.click("#statusbar");
    await page.keyboard.press("Control+Shift+N");
  } else {
    await rightClick(page, { x: 1000, y: 690 });
    await chooseMenu(page, label);
  }
  await page.waitForFunction((id) => document.getElementById(id).style.display === "flex", DIALOGS[label].modal);
}

test("names that are paths or that Windows refuses: toast, shake, dialog stays open, nothing on disk", async () => {
  const root = makeTree({ "work/": { "item.txt": "i", "draft.": "d" } });
  const work = path.join(root, "work");
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(work));
    const before = snapshot(root);
    // [dialog, name typed, extension typed (Rename with the extension option; null: option off),
    //  toast, field that shakes]
    const cases = [];
    // The whole table in one dialog; the others share its check, so the issue's own examples do.
    const SHORT = new Set(["..\\x", "a\\b", "C:\\x", "ends.", "..", "   ", "nul.txt"]);
    for (const label of Object.keys(DIALOGS))
      for (const [name, toast] of NAMES)
        if (label === "New Folder" || SHORT.has(name)) cases.push([label, name, label === "Rename" ? "" : null, toast, DIALOGS[label].field]);
    cases.push(
      ["Rename", "a\\b", null, BAD, "#rename-input"],                 // the kept extension does not help
      ["Rename", "ok", "t/x", BAD, "#rename-ext-input"],              // the extension holds a separator
      ["Rename", "ok", ".", BAD, "#rename-ext-input"],                // the extension leaves a final dot
      ["Rename", "   ", ".txt", EMPTY, "#rename-input"],
      ["Rename", "aux", null, RESERVED, "#rename-input"],              // "aux.txt" with the kept extension
      ["Rename", "PRN", ".md", RESERVED, "#rename-input"],
    );
    for (const [label, name, ext, toast, shaken] of cases) {
      const what = `${label} ${JSON.stringify(name)}${ext === null ? "" : " + " + JSON.stringify(ext)}`;
      const d = DIALOGS[label];
      await openDialog(page, label, ext !== null);
      await page.fill(d.field, name);
      if (ext !== null) await page.fill("#rename-ext-input", ext);
      await watchShake(page, shaken);
      await clearToasts(page);
      await page.click(d.submit);
      await settle(page);
      assert.deepStrictEqual(await toasts(page), [toast], what);
      // The toast is drawn above the dialog's blurred backdrop, where it can be read.
      assert.ok(await page.evaluate((id) => Number(getComputedStyle(document.getElementById("toast-container")).zIndex) >
        Number(getComputedStyle(document.getElementById(id)).zIndex), d.modal), what + ": toast above the dialog");
      assert.strictEqual(await page.evaluate((id) => document.getElementById(id).style.display, d.modal), "flex", what + ": the dialog stays open");
      assert.strictEqual(await page.evaluate(() => window.__shaken), true, what + ": " + shaken + " shakes");
      assert.deepStrictEqual(snapshot(root), before, what + ": nothing on disk changed");
      await page.click(`#${d.modal} .modal-x`);
    }

    // A name ending in a dot is refused even when it is the name the item has now.
    await page.click(entry("draft."));
    await page.evaluate(() => { document.getElementById("rename-ext-check").checked = false; });
    await page.keyboard.press("F2");
    assert.strictEqual(await page.inputValue("#rename-input"), "draft.");
    await clearToasts(page);
    await page.click("#rename-submit-btn");
    assert.deepStrictEqual(await toasts(page), [BAD]);
    await page.click("#rename-modal .modal-x");
    assert.deepStrictEqual(snapshot(root), before);

    // The toast speaks the page's language.
    await page.evaluate(() => { __oskeliTest.LANG = "fa"; });
    await openDialog(page, "New Folder");
    await page.fill("#newfolder-input", "a\\b");
    await clearToasts(page);
    await page.click("#newfolder-create-btn");
    const persian = await page.evaluate(() => __oskeliTest.UI.fa.badName);
    assert.match(persian, /نمی\u200cتواند/);
    assert.deepStrictEqual(await toasts(page), [persian]);
    await page.click("#newfolder-modal .modal-x");

    // Plain names still work in all three.
    await page.evaluate(() => { __oskeliTest.LANG = "en"; });
    for (const [label, name, made] of [["New Folder", "fresh", "fresh/"], ["New File", "note.md", "note.md="], ["Rename", "renamed", "renamed.txt=i"]]) {
      await openDialog(page, label, false);
      await page.fill(DIALOGS[label].field, name);
      await page.click(DIALOGS[label].submit);
      await page.waitForSelector(entry(made.replace(/[/=].*$/, "")), { timeout: 10000 });
      assert.ok(snapshot(root).includes("work/" + made), label);
    }
  } finally {
    await closePage(s);
  }
});
