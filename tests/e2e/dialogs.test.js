"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir, WINE } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, openMenu, chooseMenu, menuLabels, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

const isOpen = (page, id) => page.evaluate((id) => document.getElementById(id).style.display === "flex", id);

// [case, file or folder, extension option, prefilled name, prefilled extension, typed name
//  (null keeps it), typed extension (null keeps it), name on disk afterwards]
const RENAMES = [
  ["option off keeps the extension", "report.final.docx", false, "report.final", null, "summary", null, "summary.docx"],
  ["option off, unchanged", "report.final.docx", false, "report.final", null, null, null, "report.final.docx"],
  ["option on, extension cleared", "report.final.docx", true, "report.final", ".docx", null, "", "report.final"],
  ["option on, extension without its dot", "report.final.docx", true, "report.final", ".docx", "notes", "txt", "notes.txt"],
  ["option on, new name and extension trimmed", "report.final.docx", true, "report.final", ".docx", "  a b  ", " .md ", "a b.md"],
  ["a folder with a dot, unchanged", "Photos.2024/", false, "Photos", null, null, null, "Photos.2024"],
  ["a name without a dot, option on", "README", true, "README", "", "README2", null, "README2"],
  ["a name ending in a dot, the dot kept in the name field", "draft.", false, "draft.", null, "draft.v2", null, "draft.v2"],
];

test("rename: prefill and submit with and without the extension option", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    // Windows drops a name's trailing dot, so such a file cannot be made there.
    for (const [name, item, option, wantName, wantExt, typeName, typeExt, onDisk] of RENAMES.filter((r) => !(WINE && r[1].endsWith(".")))) {
      const root = makeTree({ [item]: item.endsWith("/") ? {} : "x" });
      const shown = item.replace(/\/$/, "");
      await go(page, winPath(root));
      await page.evaluate((on) => { document.getElementById("rename-ext-check").checked = on; }, option);
      await page.click(entry(shown));
      await page.click("#rename-btn");
      assert.strictEqual(await isOpen(page, "rename-modal"), true, name);
      assert.strictEqual(await page.inputValue("#rename-input"), wantName, name);
      assert.strictEqual(await page.isVisible("#rename-ext-group"), option, name);
      if (option) assert.strictEqual(await page.inputValue("#rename-ext-input"), wantExt, name);
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), "rename-input", "the name field has the focus");
      if (typeName !== null) await page.fill("#rename-input", typeName);
      if (typeExt !== null) await page.fill("#rename-ext-input", typeExt);
      await page.click("#rename-submit-btn");
      await settle(page);   // the dialog closes when the host has answered
      assert.strictEqual(await isOpen(page, "rename-modal"), false, name);
      // The folder is listed again 200 ms after the submit (later on a busy machine).
      const listed = () => page.$$eval("#file-list .file-item", (els) => els.map((e) => e.getAttribute("data-path").split("\\").pop()));
      await page.waitForFunction((want) => Array.from(document.querySelectorAll("#file-list .file-item"))
        .map((e) => e.getAttribute("data-path").split("\\").pop()).join("/") === want, onDisk, { timeout: 5000 }).catch(() => {});
      assert.deepStrictEqual(fs.readdirSync(root), [onDisk], name);
      assert.deepStrictEqual(await listed(), [onDisk], name + ": refreshed");
    }
    // The item menu renames the entry under the pointer; an empty name is ignored. The last
    // rename's later relisting (a page timer set before this one) leaves the folder gone to
    // since, and the menu opened there, alone.
    const root = makeTree({ "one.txt": "1" });
    await go(page, winPath(root));
    await openMenu(page, entry("one.txt"));
    await page.evaluate(() => new Promise((done) => setTimeout(done, __oskeliTest.RENAME_REFRESH_MS)));
    assert.notStrictEqual(await menuLabels(page), null, "the menu stays open");
    await chooseMenu(page, "Rename");
    await page.fill("#rename-input", "   ");
    await page.click("#rename-submit-btn");
    assert.strictEqual(await isOpen(page, "rename-modal"), true, "an empty name keeps the dialog open");
    await page.click('#rename-modal button:text-is("Cancel")');
    assert.deepStrictEqual(await page.evaluate(() => __oskeliTest.renameTarget), null);
    // With nothing selected the dialog does not open.
    await page.evaluate(() => __oskeliTest.clearSelection());
    await clearToasts(page);
    await page.keyboard.press("F2");
    assert.deepStrictEqual(await toasts(page), ["No file selected"]);
    assert.strictEqual(await isOpen(page, "rename-modal"), false);
  } finally {
    await closePage(s);
  }
});

test("new folder and new file: created, or refused with a shake and a toast", async () => {
  const root = makeTree({ "taken/": {}, "taken.txt": "x" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    const cases = [
      // [menu entry, field, create button, name, created, toast]
      ["New Folder", "#newfolder-input", "#newfolder-create-btn", "fresh", true, null],
      ["New Folder", "#newfolder-input", "#newfolder-create-btn", "taken", false, "Folder already exists"],
      ["New File", "#newfile-input", "#newfile-create-btn", "note.md", true, null],
      ["New File", "#newfile-input", "#newfile-create-btn", "taken.txt", false, "File already exists"],
    ];
    for (const [label, field, button, name, created, toast] of cases) {
      await rightClick(page, { x: 1000, y: 690 });
      await chooseMenu(page, label);
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), field.slice(1));
      await page.fill(field, "  " + name + "  ");
      await clearToasts(page);
      // Records whether the field ever carried the shake class (it is removed again shortly).
      await page.evaluate((f) => {
        window.__shaken = false;
        const el = document.querySelector(f);
        new MutationObserver(() => { if (el.classList.contains("shake")) window.__shaken = true; }).observe(el, { attributes: true });
      }, field);
      await page.click(button);
      await settle(page);
      const modal = field === "#newfolder-input" ? "newfolder-modal" : "newfile-modal";
      assert.strictEqual(await isOpen(page, modal), !created, label + " " + name);
      if (created) {
        assert.ok(fs.existsSync(path.join(root, name)), name);
        assert.strictEqual(await page.$$eval(entry(name), (els) => els.length), 1, name + " listed");
        assert.strictEqual(await page.inputValue(field), label === "New File" ? "" : "  " + name + "  ", "only New File empties its field");
      } else {
        assert.deepStrictEqual(await toasts(page), [toast]);
        assert.strictEqual(await page.evaluate(() => window.__shaken), true, "the field shakes");
        // The shake ends on its own (400 ms; later on a busy machine).
        await page.waitForFunction((sel) => !/shake/.test(document.querySelector(sel).className), field, { timeout: 5000 }).catch(() => {});
        assert.doesNotMatch(await page.getAttribute(field, "class") || "", /shake/);
        await page.click(`#${modal} .modal-x`);
      }
    }
  } finally {
    await closePage(s);
  }
});

test("delete confirmation: the four texts, files to the trash or gone, emptying the trash", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "a.txt": "a", "b.txt": "b", "c.txt": "c", "keep.txt": "k", "gone.txt": "g", "p1.txt": "1", "p2.txt": "2" });
  const trash = path.join(home, ".local/share/Trash/files");
  const s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, winPath(root));
    const confirmText = () => page.evaluate(() => [
      document.getElementById("delete-confirm-text").textContent, document.getElementById("delete-confirm-btn").textContent]);
    const select = async (names) => {
      for (const n of names) await page.click(entry(n), { modifiers: names.length > 1 ? ["Control"] : [] });
    };
    const cases = [
      // [selection, key, text, button, confirm?, toast, left in the folder, now in the trash]
      [["keep.txt"], "Delete", 'Move "keep.txt" to the Recycle Bin?', "Move to Recycle Bin", false, null,
        ["a.txt", "b.txt", "c.txt", "gone.txt", "keep.txt", "p1.txt", "p2.txt"], []],
      [["a.txt", "b.txt", "c.txt"], "Delete", "Move these 3 items to the Recycle Bin?", "Move to Recycle Bin", true,
        "Moved 3 items to the Recycle Bin", ["gone.txt", "keep.txt", "p1.txt", "p2.txt"], ["a.txt", "b.txt", "c.txt"]],
      [["gone.txt"], "Shift+Delete", 'Permanently delete "gone.txt"? This cannot be undone.', "Delete permanently", true,
        "Deleted 1 item", ["keep.txt", "p1.txt", "p2.txt"], ["a.txt", "b.txt", "c.txt"]],
      [["p1.txt", "p2.txt"], "Shift+Delete", "Permanently delete these 2 items? This cannot be undone.", "Delete permanently", true,
        "Deleted 2 items", ["keep.txt"], ["a.txt", "b.txt", "c.txt"]],
    ];
    for (const [names, key, text, button, confirm, toast, left, trashed] of cases) {
      await select(names);
      await page.keyboard.press(key);
      assert.deepStrictEqual(await confirmText(), [text, button]);
      await clearToasts(page);
      await page.click(confirm ? "#delete-confirm-btn" : '#delete-confirm-modal button:text-is("Cancel")');
      assert.strictEqual(await isOpen(page, "delete-confirm-modal"), false);
      await settle(page);
      assert.deepStrictEqual(fs.readdirSync(root).sort(), left, text);
      assert.deepStrictEqual(fs.existsSync(trash) ? fs.readdirSync(trash).sort() : [], trashed, text);
      assert.deepStrictEqual(await toasts(page), toast ? [toast] : []);
      assert.deepStrictEqual(await page.evaluate(() => [__oskeliTest.selectMode, __oskeliTest.selectedFilePath, __oskeliTest.pendingDelete]),
        [false, confirm ? null : winPath(path.join(root, names[0])), null], text);
      await page.evaluate(() => __oskeliTest.clearSelection());
    }

    // A deletion the host cannot do (nothing to move to the trash) is reported.
    await page.evaluate((p) => __oskeliTest.openDeleteConfirmModal([p], false), winPath(path.join(root, "missing.txt")));
    await clearToasts(page);
    await page.click("#delete-confirm-btn");
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Delete failed"]);

    // The Recycle Bin item's menu empties the trash. Under wine the shell puts deleted items in
    // the freedesktop trash, which the Windows Recycle Bin listing does not see, so the menu
    // offers no "Empty Recycle Bin" there: the confirmation is opened as that entry opens it.
    await rightClick(page, "#recycle-bin-item");
    await page.waitForSelector("#context-menu.visible", { timeout: 10000 });
    if (WINE) await page.evaluate(() => { __oskeliTest.hideContextMenu(); __oskeliTest.emptyRecycleBinConfirm(); });
    else await chooseMenu(page, "Empty Recycle Bin");
    assert.deepStrictEqual(await confirmText(), ["Permanently delete all items in the Recycle Bin?", "Empty Recycle Bin"]);
    await clearToasts(page);
    await page.click("#delete-confirm-btn");
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Recycle Bin emptied"]);
    assert.deepStrictEqual(fs.readdirSync(trash), []);
    assert.deepStrictEqual(fs.readdirSync(root), ["keep.txt"]);
  } finally {
    await closePage(s);
  }
});

test("properties: rows for a file, a folder and an item that is gone", async () => {
  const root = makeTree({ "data.bin": Buffer.alloc(1536), "box/": { "x.bin": Buffer.alloc(1024), "in/": { "y.bin": Buffer.alloc(1024) } } });
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    const rows = async () => {
      await settle(page);
      assert.strictEqual(await isOpen(page, "properties-modal"), true);
      return page.$$eval("#properties-body .prop-row", (els) => els.map((r) => [r.querySelector(".k").textContent, r.querySelector(".v").textContent]));
    };
    const TIME = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/;
    const cases = [
      // [right-clicked entry or a path, expected rows (a RegExp matches a time)]
      ["data.bin", [["Name", "data.bin"], ["Type", "BIN File"], ["Location", R], ["Size", "1.5 KB"], ["Created", TIME],
        ["Modified", TIME], ["Accessed", TIME], ["Attributes", "Archive"]]],
      ["box", [["Name", "box"], ["Type", "Folder"], ["Location", R], ["Size", "2.0 KB"], ["Contains", "2 file(s)"],
        ["Created", TIME], ["Modified", TIME], ["Accessed", TIME], ["Attributes", "Normal"]]],
      [R + "\\vanished.txt", [["Name", "-"], ["Type", "File"], ["Location", "-"], ["Size", "-"], ["Created", "-"],
        ["Modified", "-"], ["Accessed", "-"]]],
    ];
    for (const [target, want] of cases) {
      if (target.includes("\\")) {
        await page.evaluate((p) => __oskeliTest.openProperties(p), target);
      } else {
        await rightClick(page, entry(target));
        await chooseMenu(page, "Properties");
      }
      const got = await rows();
      assert.strictEqual(got.length, want.length, target);
      want.forEach(([k, v], i) => {
        assert.strictEqual(got[i][0], k, target);
        if (v instanceof RegExp) assert.match(got[i][1], v, target + " " + k);
        else assert.strictEqual(got[i][1], v, target + " " + k);
      });
      await page.click("#properties-modal .modal-x");
    }
  } finally {
    await closePage(s);
  }
});

test("sort dialog: pending choice and its colours, the order applied", async () => {
  const root = makeTree({ "big.bin": Buffer.alloc(3000), "small.bin": Buffer.alloc(10), "mid.bin": Buffer.alloc(500) });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    const marks = () => page.$$eval("#sort-modal .sort-option", (els) => els.map((e) => {
      const c = getComputedStyle(e).borderTopColor;
      const v = (n) => getComputedStyle(document.body).getPropertyValue(n).trim();
      const hex = (rgb) => "#" + rgb.match(/\d+/g).slice(0, 3).map((x) => Number(x).toString(16).padStart(2, "0")).join("");
      const colour = c === "rgba(0, 0, 0, 0)" ? "none" : hex(c) === v("--success") ? "success" : hex(c) === v("--danger") ? "danger" : c;
      return e.textContent + ":" + colour;
    }));
    const order = () => page.$$eval("#file-list .file-item", (els) => els.map((e) => e.getAttribute("data-path").split("\\").pop()));
    const openSort = async () => { await page.click("#more-btn"); await page.click("#more-sort-opt"); };
    await openSort();
    assert.strictEqual(await page.isVisible("#more-menu"), false, "the More menu closes");
    const steps = [
      // [option clicked, marks after]
      [null, ["Name:none", "Date modified:success", "Size:none", "Type:none"]],
      ["Size", ["Name:none", "Date modified:none", "Size:success", "Type:none"]],
      ["Size", ["Name:none", "Date modified:none", "Size:danger", "Type:none"]],
    ];
    for (const [option, want] of steps) {
      if (option) await page.click(`#sort-modal .sort-option:text-is("${option}")`);
      assert.deepStrictEqual(await marks(), want, String(option));
    }
    await clearToasts(page);
    await page.click("#sort-apply-btn");
    await settle(page);
    assert.strictEqual(await isOpen(page, "sort-modal"), false);
    assert.deepStrictEqual(await toasts(page), ["Sort applied"]);
    assert.deepStrictEqual(await order(), ["small.bin", "mid.bin", "big.bin"]);
    const cfg = JSON.parse(await page.evaluate(() => backend.get_config()));
    assert.deepStrictEqual([cfg.sort_field, cfg.sort_direction], ["size", "asc"]);
    // Closing without Apply keeps the pending choice for the next opening and sorts nothing.
    await openSort();
    await page.click('#sort-modal .sort-option:text-is("Name")');
    await page.click("#sort-modal .modal-x");
    await openSort();
    assert.deepStrictEqual(await marks(), ["Name:success", "Date modified:none", "Size:none", "Type:none"]);
    assert.deepStrictEqual(await page.evaluate(() => [__oskeliTest.sortField, __oskeliTest.sortDirection]), ["size", "asc"]);
    await page.click('#sort-modal .sort-option:text-is("Name")');
    await page.click("#sort-apply-btn");
    await settle(page);
    assert.deepStrictEqual(await order(), ["big.bin", "mid.bin", "small.bin"], "name ascending");
  } finally {
    await closePage(s);
  }
});

test("settings: status texts, drive choice, and theme and language surviving a restart", async () => {
  const home = makeTempDir("oskeli-home-");
  const s = await openApp({ home });
  const errors = [];
  s.page.on("pageerror", (e) => errors.push(String(e)));
  try {
    const { page } = s;
    await page.click("#settings-btn");
    await settle(page);
    assert.strictEqual(await page.textContent("#default-status"), "Status: Windows default");
    await page.click("#check-updates-btn");
    await settle(page);
    assert.strictEqual(await page.textContent("#update-status"), "Could not check for updates. (could not reach 127.0.0.1)");
    assert.deepStrictEqual(await page.evaluate(() => {
      const b = document.getElementById("check-updates-btn");
      return [b.disabled, b.textContent, document.getElementById("dl-update-btn").style.display, document.getElementById("update-status").style.color];
    }), [false, "Check for updates", "none", "var(--danger)"]);
    // The status texts for each kind of answer.
    const answers = [
      [{ status: "available", latest: "2.1.0", notes: "Faster", url: "https://x/y.exe" }, "Update available: v2.1.0 — Faster", "var(--success)", "Download v2.1.0"],
      [{ status: "available", latest: "2.1.0", notes: "" }, "Update available: v2.1.0", "var(--success)", "Download v2.1.0"],
      [{ status: "up_to_date", latest: "", current: "2.0.0" }, "You are up to date (v2.0.0).", "", null],
      [{ status: "error", notes: "timeout" }, "Could not check for updates. (timeout)", "var(--danger)", null],
    ];
    for (const [info, text, colour, dl] of answers) {
      const got = await page.evaluate((info) => {
        __oskeliTest.showUpdateStatus(info);
        const b = document.getElementById("dl-update-btn");
        return [document.getElementById("update-status").textContent, document.getElementById("update-status").style.color,
          b.style.display === "none" ? null : b.textContent];
      }, info);
      assert.deepStrictEqual(got, [text, colour, dl], text);
    }
    await page.evaluate(() => __oskeliTest.showUpdateStatus({ status: "error" }));
    await clearToasts(page);
    await page.click("#unset-default-btn");
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Restored Windows default"]);

    await page.click("#set-drive-btn");
    await page.click("#set-drive-menu .dd-row >> nth=0");
    assert.strictEqual(await page.textContent("#set-drive-btn"), "C:\\ ▾");
    await page.click("#theme-btn");
    await page.click('#theme-menu .theme-menu-item:has-text("Light")');
    await page.click("#lang-btn");
    await page.click('#lang-menu .dd-row:has-text("Persian")');
    await settle(page);
    const cfg = JSON.parse(await page.evaluate(() => backend.get_config()));
    assert.deepStrictEqual([cfg.theme, cfg.language, cfg.download_drive], ["light", "fa", "C:\\"]);
    await page.click("#settings-modal .modal-x");
    assert.strictEqual(await isOpen(page, "settings-modal"), false);
    assert.deepStrictEqual(errors, []);
  } finally {
    await closePage(s);
  }
  const again = await openApp({ home });
  try {
    const { page } = again;
    assert.strictEqual(await page.getAttribute("body", "data-theme"), "light");
    assert.strictEqual(await page.getAttribute("html", "dir"), "rtl");
    await page.click("#settings-btn");
    assert.match(await page.textContent("#theme-btn"), /Light/);
    assert.strictEqual(await page.textContent("#lang-btn"), "Persian (فارسی) ▾");
  } finally {
    await closePage(again);
  }
});
