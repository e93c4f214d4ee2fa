"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, menuLabels, chooseMenu, toasts, clearToasts } = require("./support/page");
const { until } = require("./support/until");

test.after(closeBrowser);

const FILE_TAIL = ["—", "Copy as path", "Properties"];
const BACKGROUND = ["New Folder", "New File", "—", "Open in Terminal", "Refresh"];

// [case, set-up run in the page, where to right-click, labels]
const MENUS = [
  ["a file", null, "doc.txt",
    ["Open", "Open with…", "—", "Rename", "Delete", "—", "Copy", "Cut", "Compress to ZIP…", "Compress to…", ...FILE_TAIL]],
  ["a folder", null, "dir",
    ["Open", "Open in new tab", "Open in new window", "Pin to Quick access", "—", "Rename", "Delete", "—", "Copy", "Cut", "Compress to ZIP…", "Compress to…", ...FILE_TAIL]],
  ["a zip, in any case", null, "pack.ZIP",
    ["Open", "Open with…", "—", "Rename", "Delete", "—", "Copy", "Cut", "Extract here", "Extract to \u201cpack\\\u201d", "Extract\u2026", "Compress to ZIP…", "Compress to…", ...FILE_TAIL]],
  ["a file with the page clipboard filled", "clip", "doc.txt",
    ["Open", "Open with…", "—", "Rename", "Delete", "—", "Copy", "Cut", "Paste", "Compress to ZIP…", "Compress to…", ...FILE_TAIL]],
  ["an entry of the select-mode set", "set", "dir",
    ["Open", "—", "Copy (2)", "Cut (2)", "Compress to ZIP…", "Compress to…", "—", "Delete (2)"]],
  ["the set with the clipboard filled", "set+clip", "doc.txt",
    ["Open", "—", "Copy (2)", "Cut (2)", "Paste", "Compress to ZIP…", "Compress to…", "—", "Delete (2)"]],
  ["the background", null, { x: 1000, y: 690 }, BACKGROUND],
  ["the background with the clipboard filled", "clip", { x: 1000, y: 690 }, ["Paste", ...BACKGROUND]],
  ["a file in Persian", "fa", "doc.txt",
    ["Open", "Open with…", "—", "تغییر نام", "حذف", "—", "کپی", "برش", "Compress to ZIP…", "Compress to…", "—", "Copy as path", "مشخصات"]],
  ["the set in Persian", "fa+set", "dir", ["Open", "—", "کپی (2)", "برش (2)", "Compress to ZIP…", "Compress to…", "—", "حذف (2)"]],
];

function fixture() {
  return winPath(makeTree({ "doc.txt": "d", "pack.ZIP": "z", "dir/": { "inner.txt": "i" }, "my file.txt": "m" }));
}

test("context menus: entries for a file, a folder, a zip, select mode and the background", async () => {
  const R = fixture();
  const s = await openApp();
  try {
    const { page } = s;
    for (const [name, setup, at, want] of MENUS) {
      await go(page, R);
      await page.evaluate((setup) => {
        __oskeliTest.exitSelectMode();
        __oskeliTest.clipboard = { files: [], operation: null };
        __oskeliTest.applyLanguage(setup && setup.startsWith("fa") ? "fa" : "en");
        const p = (n) => lastEntries.find((e) => e.name === n).path;
        if (setup && setup.includes("clip")) __oskeliTest.clipboard = { files: [p("my file.txt")], operation: "copy" };
        if (setup && setup.includes("set")) { __oskeliTest.enterSelectMode(p("dir")); __oskeliTest.toggleInSelectSet(p("doc.txt")); }
      }, setup);
      await rightClick(page, typeof at === "string" ? entry(at) : at);
      assert.deepStrictEqual(await menuLabels(page), want, name);
      await page.mouse.click(1000, 690);
      assert.strictEqual(await menuLabels(page), null, name + ": an outside click closes the menu");
    }
  } finally {
    await closePage(s);
  }
});

test("context menus: the selection follows the right-click, a moving pointer and the browser menu", async () => {
  const R = fixture();
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    const state = () => page.evaluate(() => ({
      mode: __oskeliTest.selectMode, single: __oskeliTest.selectedFilePath && __oskeliTest.selectedFilePath.split("\\").pop(),
      marked: Array.from(document.querySelectorAll("#file-list .selected")).map((e) => e.getAttribute("data-path").split("\\").pop()),
      target: __oskeliTest.contextTarget && __oskeliTest.contextTarget.split("\\").pop(),
    }));
    // Outside select mode the highlight moves to the entry under the pointer.
    await page.click(entry("doc.txt"));
    await rightClick(page, entry("dir"));
    assert.deepStrictEqual(await state(), { mode: false, single: "dir", marked: ["dir"], target: "dir" });
    // In select mode, an entry outside the set ends select mode and becomes the single selection.
    await page.click("#statusbar");
    await page.click(entry("doc.txt"), { modifiers: ["Control"] });
    await rightClick(page, entry("pack.ZIP"));
    assert.deepStrictEqual(await state(), { mode: false, single: "pack.ZIP", marked: ["pack.ZIP"], target: "pack.ZIP" });
    await page.keyboard.press("Escape");
    assert.strictEqual(await menuLabels(page), null, "Escape closes the menu");
    assert.deepStrictEqual(await state(), { mode: false, single: "pack.ZIP", marked: ["pack.ZIP"], target: "pack.ZIP" }, "and keeps the selection");

    // A right-click right after the mouse moved opens the menu every time.
    const box = await page.locator(entry("doc.txt")).boundingBox();
    for (let i = 0; i < 3; i++) {
      await page.mouse.click(1000, 690);
      await page.mouse.move(box.x + 10, box.y + 10);
      await page.mouse.move(box.x + 30 + i, box.y + 30, { steps: 4 });
      await page.mouse.down({ button: "right" });
      await page.mouse.up({ button: "right" });
      assert.strictEqual((await menuLabels(page) || [])[0], "Open", "right-click " + (i + 1) + " while moving");
    }

    // The browser's menu is suppressed everywhere; outside the file list and fields nothing opens.
    await page.evaluate(() => { window.addEventListener("contextmenu", (e) => { window.__prevented = e.defaultPrevented; }); });
    for (const sel of ["header.topbar", "#statusbar", "#nav-bar", "#sidebar .sidebar-section"]) {
      await page.evaluate(() => { window.__prevented = null; });
      await rightClick(page, sel);
      assert.strictEqual(await page.evaluate(() => window.__prevented), true, sel);
      assert.strictEqual(await menuLabels(page), null, sel);
      assert.strictEqual(await menuLabels(page, "input-context-menu"), null, sel);
    }
  } finally {
    await closePage(s);
  }
});

// The rectangle of an element once it has faded in, and whether it lies inside the window and
// needs no scrolling.
function placement(page, selector) {
  return page.$eval(selector, async (el) => {
    await Promise.all(el.getAnimations().map((a) => a.finished));
    const r = el.getBoundingClientRect();
    return {
      inside: r.left >= 0 && r.top >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight,
      scrolls: el.scrollHeight > el.clientHeight + 1, top: r.top, bottom: r.bottom, left: r.left, right: r.right,
    };
  });
}

test("menus and dropdowns stay inside the window at both window sizes, flipped at the edges", async () => {
  const names = {};
  for (let i = 0; i < 40; i++) names["f" + String(i).padStart(2, "0") + ".txt"] = "x";
  const R = winPath(makeTree(names));
  for (const viewport of [{ width: 1280, height: 820 }, { width: 820, height: 560 }]) {
    const s = await openApp({ viewport });
    try {
      const { page } = s;
      await page.evaluate(() => backend.set_sort("name", "asc"));
      await go(page, R);
      const W = viewport.width, H = viewport.height;
      // [where, point]: entries near each edge and corner, the first entry of the second row.
      const second = await page.$$eval("#file-list [data-path]", (els) => {
        const top = els[0].getBoundingClientRect().top;
        const r = els.find((e) => e.getBoundingClientRect().top > top + 5).getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      const list = await page.$eval("#file-list", (el) => { const r = el.getBoundingClientRect(); return { l: r.left, r: r.right, t: r.top, b: r.bottom }; });
      const points = [["second row", second], ["bottom right", { x: list.r - 12, y: list.b - 12 }],
        ["bottom left", { x: list.l + 12, y: list.b - 12 }], ["right edge", { x: list.r - 12, y: (list.t + list.b) / 2 }]];
      for (const [where, at] of points) {
        await rightClick(page, at);
        await page.waitForSelector("#context-menu.visible");
        const m = await placement(page, "#context-menu");
        assert.strictEqual(m.inside, true, `${W}x${H} ${where}: ${JSON.stringify(m)}`);
        assert.strictEqual(m.scrolls, false, `${W}x${H} ${where}: the menu fits, so it does not scroll`);
        if (at.y > H - 150) assert.ok(m.bottom <= at.y + 1, `${W}x${H} ${where}: opens above the pointer`);
        if (at.x > W - 150) assert.ok(m.right <= at.x + 1, `${W}x${H} ${where}: opens left of the pointer`);
        await page.keyboard.press("Escape");
        await page.mouse.click(W / 2, 40);
      }
      // The item menu of an entry in the second row shows its last entries.
      await rightClick(page, second);
      for (const label of ["Copy as path", "Properties"]) {
        const r = await page.locator(`#context-menu .ctx-item:text-is("${label}")`).boundingBox();
        assert.ok(r.y >= 0 && r.y + r.height <= H, `${W}x${H}: ${label} on screen`);
      }
      await page.mouse.click(W / 2, 40);
      // The More menu and the drive picker open whole, inside the window.
      for (const [button, menu] of [["#more-btn", "#more-menu"], ["#drive-btn", "#drive-menu"]]) {
        await page.click(button);
        const m = await placement(page, menu);
        assert.strictEqual(m.inside, true, `${W}x${H} ${menu}: ${JSON.stringify(m)}`);
        assert.strictEqual(m.scrolls, false, `${W}x${H} ${menu} fits the window, so it does not scroll`);
        await page.evaluate((menu) => __oskeliTest.closeMenu(document.querySelector(menu)), menu);
      }
    } finally {
      await closePage(s);
    }
  }
});

test("context menu actions: open, copy as path, pin, archive calls, open in select mode", async () => {
  const R = fixture();
  const s = await openApp();
  const errors = [];
  s.page.on("pageerror", (e) => errors.push(String(e)));
  try {
    const { page } = s;
    await go(page, R);
    await rightClick(page, entry("my file.txt"));
    await clearToasts(page);
    await chooseMenu(page, "Copy as path");
    await settle(page);
    assert.deepStrictEqual(await toasts(page), ["Path copied to clipboard"]);
    assert.strictEqual(await page.evaluate(() => backend.get_clipboard_text()), `"${R}\\my file.txt"`);

    await rightClick(page, entry("dir"));
    await chooseMenu(page, "Pin to Quick access");
    await settle(page);
    assert.deepStrictEqual(await page.$$eval("#quick-access-list .sb-label", (els) => els.map((e) => e.textContent)), ["dir"]);

    // Archive methods are called with the host choosing the destination, and a finished archive
    // job refreshes the folder. The real jobs (a failed extraction, two compressions) end first.
    await page.evaluate(() => { window.archiveJobsDone = 0; backend.archive_done.connect(() => window.archiveJobsDone++); });
    for (const [at, label] of [["pack.ZIP", "Extract here"], ["doc.txt", "Compress to ZIP…"]]) {
      await rightClick(page, entry(at));
      await chooseMenu(page, label);
    }
    await page.click(entry("doc.txt"), { modifiers: ["Control"] });
    await rightClick(page, entry("doc.txt"));
    await chooseMenu(page, "Compress to ZIP…");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectMode), false, "a menu entry is a click outside the entries");
    await page.waitForFunction(() => window.archiveJobsDone === 3, null, { timeout: 10000 });
    await settle(page);
    // The folder's own watch would show the new file by itself: watch another one meanwhile.
    await page.evaluate(() => backend.watch_folder(__oskeliTest.parentPath(__oskeliTest.currentPath)));
    require("node:fs").writeFileSync(require("node:path").join(R.slice(2).replace(/\\/g, "/"), "new.zip"), "z");
    await page.evaluate(() => window.__emit("archive_done", false, ""));
    await settle(page);
    assert.strictEqual(await page.$$eval(entry("new.zip"), (els) => els.length), 0, "no refresh after a failure");
    await page.evaluate(() => window.__emit("archive_done", true, ""));
    await settle(page);
    assert.strictEqual(await page.$$eval(entry("new.zip"), (els) => els.length), 1, "refresh after success");

    // In select mode "Open" opens the entry under the pointer.
    await page.click(entry("doc.txt"), { modifiers: ["Control"] });
    await page.click(entry("dir"), { modifiers: ["Control"] });
    await rightClick(page, entry("dir"));
    await chooseMenu(page, "Open");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), R + "\\dir");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectMode), false);
    assert.deepStrictEqual(errors, []);
  } finally {
    await closePage(s);
  }
});

test("text-field menu: copy, cut and paste through the host clipboard", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    const field = "#search-box";
    await page.fill(field, "hello world");
    await page.evaluate(() => { backend.set_clipboard_text("unchanged"); document.getElementById("search-box").setSelectionRange(6, 11); });
    await rightClick(page, field);
    assert.deepStrictEqual(await menuLabels(page, "input-context-menu"), ["Copy", "Cut", "Paste"]);
    await chooseMenu(page, "Cut", "input-context-menu");
    await settle(page);
    const after = await page.evaluate(() => {
      const f = document.getElementById("search-box");
      return [f.value, f.selectionStart, document.activeElement === f];
    });
    assert.deepStrictEqual(after, ["hello ", 6, true]);
    assert.strictEqual(await page.evaluate(() => backend.get_clipboard_text()), "world");
    assert.strictEqual(await menuLabels(page, "input-context-menu"), null, "an entry closes the menu");

    // Without a selection only Paste is offered. Paste replaces the field's selection at the
    // time it is chosen (or inserts at the caret) and leaves the caret after the text.
    const paste = async (from, to) => {
      await page.evaluate(() => document.getElementById("search-box").setSelectionRange(2, 2));
      await rightClick(page, field);
      assert.deepStrictEqual(await menuLabels(page, "input-context-menu"), ["Paste"]);
      await page.evaluate(([a, b]) => document.getElementById("search-box").setSelectionRange(a, b), [from, to]);
      await chooseMenu(page, "Paste", "input-context-menu");
      await settle(page);
      return page.evaluate(() => {
        const f = document.getElementById("search-box");
        return [f.value, f.selectionStart, f.selectionEnd];
      });
    };
    assert.deepStrictEqual(await paste(0, 0), ["worldhello ", 5, 5]);
    assert.deepStrictEqual(await paste(5, 10), ["worldworld ", 10, 10]);

    // Copy leaves the field alone; the address field keeps its editor open through the menu.
    // Click the breadcrumb's empty end: its centre may be a segment, which would navigate first
    // and could take the focus from the editor that then opens.
    {
      const bc = await page.locator("#breadcrumb").boundingBox();
      await page.click("#breadcrumb", { position: { x: bc.width - 4, y: bc.height / 2 } });
    }
    await rightClick(page, "#addr-input");
    assert.deepStrictEqual(await menuLabels(page, "input-context-menu"), ["Copy", "Cut", "Paste"]);
    const addr = await page.inputValue("#addr-input");
    await chooseMenu(page, "Copy", "input-context-menu");
    await settle(page);
    // The clipboard may take the text after the call has been answered.
    await until(async () => (await page.evaluate(() => backend.get_clipboard_text())) === addr, "the address is on the clipboard");
    assert.strictEqual(await page.isVisible("#addr-input"), true);
    assert.strictEqual(await page.inputValue("#addr-input"), addr);
  } finally {
    await closePage(s);
  }
});
