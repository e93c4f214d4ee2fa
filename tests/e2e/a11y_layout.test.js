"use strict";
// What assistive technology reads (roles, names, states), marks that do not rely on colour, the
// layout of a window at its minimum size, and the small things that follow the folder shown:
// the sidebar mark, the preview, search hit folders and cut notes, typed POSIX paths.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, turnPreview, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

// A host signal as the host sends it.
async function signal(page, name, ...args) {
  await page.evaluate(([n, a]) => window.__emit(n, ...a), [name, args]);
}

test("roles and names: listbox with selectable options, named toolbar buttons, dialogs, announced toasts", async () => {
  const R = winPath(makeTree({ "a.txt": "a", "b.txt": "b", "sub/": {} }));
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    const list = page.getByRole("listbox", { name: "Files" });
    assert.strictEqual(await list.count(), 1);
    assert.strictEqual(await list.getByRole("option").count(), 3);
    await page.click(entry("a.txt"));
    assert.strictEqual(await list.getByRole("option", { selected: true }).count(), 1);
    assert.strictEqual(await list.getByRole("option", { name: "a.txt", selected: true }).count(), 1);
    assert.strictEqual(await list.getByRole("option", { name: "b.txt", selected: false }).count(), 1);

    // The same in the details view.
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    await settle(page);
    assert.strictEqual(await list.getByRole("option", { selected: true }).count(), 1);
    assert.match(await list.getByRole("option", { selected: true }).textContent(), /a\.txt/);
    await page.evaluate(() => __oskeliTest.setViewMode("icons"));
    await settle(page);

    // Glyph buttons carry names, in English and in Persian; the arrows point the reading way.
    // [language, { name: [glyph, mirrored] }]
    const NAMES = [
      ["en", { Back: ["←", false], Forward: ["→", false], Up: ["↑", false], Refresh: ["⟳", false] }],
      ["fa", { "بازگشت": ["←", true], "جلو": ["→", true], "بالا": ["↑", false], "تازه\u200cسازی": ["⟳", false] }],
    ];
    for (const [lang, buttons] of NAMES) {
      await page.evaluate((l) => __oskeliTest.applyLanguage(l), lang);
      for (const [name, [glyph, mirrored]] of Object.entries(buttons)) {
        const b = page.getByRole("toolbar").getByRole("button", { name, exact: true });
        assert.strictEqual(await b.count(), 1, lang + " " + name);
        assert.strictEqual(await b.textContent(), glyph, lang + " " + name);
        // A mirrored glyph is drawn flipped left to right: its transform's first factor is -1.
        const flip = await b.evaluate((el) => {
          const g = el.querySelector(".nav-glyph");
          return g ? new DOMMatrix(getComputedStyle(g).transform).a === -1 : false;
        });
        assert.strictEqual(flip, mirrored, lang + " " + name + " mirrored");
      }
    }
    // The English placeholder of the search field reads left to right on the Persian page, its
    // ellipsis last; a typed query takes its own direction again.
    const searchDir = () => page.$eval("#search-box", (e) => getComputedStyle(e).direction);
    assert.strictEqual(await searchDir(), "ltr");
    await page.evaluate(() => { const b = document.getElementById("search-box"); b.value = "سلام"; });
    assert.strictEqual(await searchDir(), "rtl");
    await page.evaluate(() => { document.getElementById("search-box").value = ""; });
    await page.evaluate(() => __oskeliTest.applyLanguage("en"));

    // Dialogs are modal dialogs named by their title.
    const DIALOGS = [
      ["openSortModal()", "Sort by", "sort"],
      ["openNewFolderModal()", "New Folder", "newfolder"],
      ["openDownloadOverlay('https://h.test/a.bin')", "Add Download", "download"],
    ];
    for (const [open, title, close] of DIALOGS) {
      await page.evaluate(open);
      const dialog = page.getByRole("dialog", { name: title, exact: true });
      assert.strictEqual(await dialog.count(), 1, title);
      assert.strictEqual(await dialog.getAttribute("aria-modal"), "true", title);
      await page.click(`[data-close="${close}"].modal-x`);
      assert.strictEqual(await dialog.count(), 0, title + " closed leaves the tree");
    }

    // Toasts appear in a polite live region.
    await page.evaluate(() => __oskeliTest.showToast("Hello there"));
    const live = page.locator('[aria-live="polite"]');
    assert.strictEqual(await live.getByText("Hello there").count(), 1);
    const tree = await page.locator("body").ariaSnapshot();
    for (const line of ['listbox "Files"', 'option "a.txt" [selected]', 'button "Back"', 'button "Forward"', 'button "Up"', 'button "Refresh"'])
      assert.ok(tree.includes(line), "the accessibility tree holds " + line);
  } finally {
    await closePage(s);
  }
});

test("on/off options and sort choices show a mark besides their colour", async () => {
  const R = winPath(makeTree({ "a.txt": "a" }));
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    await page.click("#more-btn");
    const mark = (id) => page.evaluate((i) => getComputedStyle(document.getElementById(i), "::before").content, id);
    const preview = page.getByRole("checkbox", { name: "Preview" });
    assert.strictEqual(await preview.isChecked(), false);
    assert.strictEqual(await mark("preview-check-label"), '""');
    await page.click("#preview-check-label");
    assert.strictEqual(await preview.isChecked(), true);
    assert.strictEqual(await mark("preview-check-label"), '"✓"');

    // View choices: a radio group whose chosen member shows a check mark.
    for (const mode of ["Details", "Icons"]) {
      await page.click(`#view-${mode.toLowerCase()}-opt`);
      await settle(page);
      await page.click("#more-btn").catch(() => {});
      if (!(await page.evaluate(() => __oskeliTest.isMenuOpen(document.getElementById("more-menu"))))) await page.click("#more-btn");
      const chosen = page.getByRole("radio", { name: mode, checked: true });
      assert.strictEqual(await chosen.count(), 1, mode);
      assert.match(await page.evaluate((m) => getComputedStyle(document.getElementById("view-" + m + "-opt"), "::before").content, mode.toLowerCase()), /✓/);
    }

    // Sort dialog: the chosen field is a checked radio that names its direction.
    await page.evaluate(() => { __oskeliTest.closeMoreMenu(); __oskeliTest.openSortModal(); });
    const after = (field) => page.evaluate((f) => getComputedStyle(document.querySelector(`#sort-modal [data-field="${f}"]`), "::after").content, field);
    await page.click('#sort-modal [data-field="name"]');
    assert.strictEqual(await page.getByRole("dialog", { name: "Sort by" }).getByRole("radio", { checked: true }).count(), 1);
    assert.strictEqual(await after("name"), '"✓ Descending"');
    await page.click('#sort-modal [data-field="name"]');
    assert.strictEqual(await after("name"), '"✓ Ascending"');
    assert.strictEqual(await after("size"), "none");
  } finally {
    await closePage(s);
  }
});

test("minimum window: the file list keeps 60% of the height, toasts leave the status bar readable", async () => {
  const R = winPath(makeTree({ "a.txt": "a" }));
  // [viewport, frequent file, least share of the height for the list, banner height (null: hidden)]
  const CASES = [
    [{ width: 820, height: 560 }, false, 0.6, null],
    [{ width: 820, height: 560 }, true, 0.6, null],
    [{ width: 1280, height: 820 }, false, 0.5, 44],
    [{ width: 1280, height: 820 }, true, 0.4, 130],
  ];
  for (const [viewport, frequent, share, banner] of CASES) {
    const label = `${viewport.width}x${viewport.height} ${frequent ? "with" : "without"} a frequent file`;
    const s = await openApp({ viewport });
    try {
      const { page } = s;
      await go(page, R);
      if (frequent) await signal(page, "frequent_file_updated", "a.txt", R + "\\a.txt");
      const m = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const hero = box("hero");
        return {
          list: box("file-list").height, hero: hero.height, winH: window.innerHeight,
          navRows: Math.round(box("nav-bar").height), bar: box("statusbar"), app: box("app"),
        };
      });
      assert.ok(m.list >= share * m.winH, `${label}: list ${m.list} of ${m.winH}`);
      assert.strictEqual(banner === null ? 0 : Math.round(m.hero), banner === null ? 0 : banner, label + ": banner");
      assert.ok(m.navRows <= 56, `${label}: the toolbar stays on one line (${m.navRows} px)`);
      assert.ok(m.bar.bottom <= m.winH, label + ": the status bar is on screen");

      await clearToasts(page);
      await page.evaluate(() => __oskeliTest.showToast("Sort applied"));
      await page.waitForFunction(() => document.querySelector("#toast-container .toast"));
      // Measured where it comes to rest, after its rise.
      const toast = await page.evaluate(() => {
        const el = document.querySelector("#toast-container .toast");
        el.getAnimations().forEach((a) => a.finish());
        return el.getBoundingClientRect().bottom;
      });
      assert.ok(toast <= m.bar.top, `${label}: toast bottom ${toast} above the status bar ${m.bar.top}`);
    } finally {
      await closePage(s);
    }
  }
});

test("the sidebar marks the place that holds the folder shown", async () => {
  const home = makeTempDir("oskeli-home-");
  makeTree({ "Documents/": { "inner/": {} }, "Music/": {}, "Desktop/": {} }, home);
  const R = makeTree({ "pinned/": { "deeper/": {} }, "other/": {} });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await page.evaluate((p) => backend.pin_folder(p), winPath(path.join(R, "pinned")));
    await settle(page);
    const active = () => page.$$eval("#sidebar .sidebar-item.active", (els) => els.map((e) => e.querySelector(".sb-label").textContent));
    const H = winPath(home);
    // [folder shown, marked places]
    const CASES = [
      [H + "\\Documents", ["Documents"]],
      [H + "\\Documents\\inner", ["Documents"]],
      [H + "\\DOCUMENTS\\inner", ["Documents"]],
      [H + "\\Documents2", ["Home"]],
      [winPath(path.join(R, "pinned", "deeper")), ["pinned"]],
      [winPath(R) + "\\other", []],
      [H + "\\Music", ["Music"]],
      [H, ["Home"]],
    ];
    for (const [folder, want] of CASES) {
      await go(page, folder);
      await page.waitForFunction((w) => Array.from(document.querySelectorAll("#sidebar .sidebar-item.active"), (e) => e.querySelector(".sb-label").textContent).join() === w.join(), want, { timeout: 5000 }).catch(() => {});
      assert.deepStrictEqual(await active(), want, folder);
    }
    // Back and Forward move the mark too.
    await page.click("#back-btn");
    await settle(page);
    assert.deepStrictEqual(await active(), ["Music"]);
    // A click on a place marks it, and the folder it opens keeps the mark.
    await page.click('#sidebar .special-item[data-path="desktop"]');
    await settle(page);
    assert.deepStrictEqual(await active(), ["Desktop"]);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), H + "\\Desktop");
  } finally {
    await closePage(s);
  }
});

test("the preview empties when the folder changes and when its entry is deleted or renamed", async () => {
  const root = makeTree({ "one/": { "a.txt": "alpha", "b.txt": "beta", "c.txt": "gamma" }, "two/": { "z.txt": "z" } });
  const one = winPath(path.join(root, "one"));
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, one);
    await turnPreview(page);
    const pane = () => page.evaluate(() => document.getElementById("preview-pane").textContent);
    const showing = async (name, text) => {
      await page.click(entry(name));
      await page.waitForFunction((t) => document.getElementById("preview-pane").textContent === t, text);
    };
    // [what happens, action]
    const CASES = [
      ["another folder is opened", () => go(page, winPath(path.join(root, "two")))],
      ["Back", async () => { await go(page, winPath(path.join(root, "two"))); await page.click("#back-btn"); await settle(page); }],
      ["the file is deleted", async () => { fs.unlinkSync(path.join(root, "one", "a.txt")); await page.evaluate(() => __oskeliTest.refresh()); await settle(page); }],
      ["the file is renamed", async () => {
        await page.evaluate((p) => backend.rename_file(p, "b2.txt"), one + "\\b.txt");
        await settle(page);
      }],
    ];
    const files = [["a.txt", "alpha"], ["a.txt", "alpha"], ["a.txt", "alpha"], ["b.txt", "beta"]];
    for (let i = 0; i < CASES.length; i++) {
      const [what, act] = CASES[i];
      if (await page.evaluate(() => __oskeliTest.currentPath) !== one) await go(page, one);
      await showing(files[i][0], files[i][1]);
      await act();
      assert.strictEqual(await pane(), "", what);
    }
    // A listing that still holds the entry keeps its preview.
    await showing("c.txt", "gamma");
    await page.evaluate(() => __oskeliTest.refresh());
    await settle(page);
    assert.strictEqual(await pane(), "gamma");
  } finally {
    await closePage(s);
  }
});

test("search hits show their folder; a cut search says so", async () => {
  const many = {};
  for (let i = 0; i < 3005; i++) many["hit" + i + ".txt"] = "";
  const root = makeTree({ "top.log": "", "sub/": { "deep/": { "top_deep.log": "" } }, "many/": many });
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    const search = async (q) => {
      await page.fill("#search-box", q);
      await page.waitForFunction(() => __oskeliTest.searchMode && document.getElementById("sb-items").textContent.includes("result"));
      await settle(page);
    };
    await search("top");
    const base = path.basename(root);
    const locs = await page.$$eval("#file-list .file-item", (els) => els.map((e) => [e.querySelector(".file-name").textContent, e.querySelector(".file-loc").textContent, e.querySelector(".file-loc").title]));
    assert.deepStrictEqual(locs.sort(), [
      ["top.log", base, R],
      ["top_deep.log", base + "\\sub\\deep", R + "\\sub\\deep"],
    ]);
    assert.strictEqual(await page.textContent("#sb-cut"), "");
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    await settle(page);
    assert.deepStrictEqual(await page.$$eval("#file-list .dc-loc", (els) => els.map((e) => e.textContent).sort()), [R, R + "\\sub\\deep"]);
    assert.strictEqual(await page.textContent("#file-list .dcol-loc"), "Folder");
    await page.evaluate(() => __oskeliTest.setViewMode("icons"));

    // The hit limit: the host says the walk was cut, and the status bar says so.
    await page.fill("#search-box", "");
    await search("hit");
    assert.strictEqual(await page.textContent("#sb-items"), "3000 results");
    assert.strictEqual(await page.textContent("#sb-cut"), "Showing the first 3,000 results");
    // The time budget (a signal as the host sends it when its walk ran out of time).
    await signal(page, "search_results", JSON.stringify([{ name: "x.txt", path: R + "\\x.txt", is_dir: false, size: 1, mtime: 0 }]), R, "time");
    assert.strictEqual(await page.textContent("#sb-cut"), "The search took too long \u2014 showing the first 1 results");
    // Leaving the search removes the note.
    await page.evaluate(() => __oskeliTest.refresh());
    await settle(page);
    assert.strictEqual(await page.textContent("#sb-cut"), "");
  } finally {
    await closePage(s);
  }
});

test("a typed POSIX path is shown and kept in drive form", async () => {
  const root = makeTree({ "photos/": { "2024/": {} } });
  const s = await openApp();
  try {
    const { page } = s;
    // [typed, folder shown]
    const CASES = [
      [path.join(root, "photos", "2024"), winPath(path.join(root, "photos", "2024"))],
      [path.join(root, "photos") + "/", winPath(path.join(root, "photos"))],
      ["/tmp", "C:\\tmp"],
      ['"' + root + '"', winPath(root)],
    ];
    for (const [typed, shown] of CASES) {
      await page.keyboard.press("Control+l");
      await page.fill("#addr-input", typed);
      await page.press("#addr-input", "Enter");
      await page.waitForFunction((w) => __oskeliTest.currentPath === w, shown, { timeout: 5000 }).catch(() => {});
      await settle(page);
      assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), shown, typed);
      const segs = await page.$$eval("#breadcrumb .crumb-seg", (els) => els.map((e) => e.textContent));
      assert.deepStrictEqual(segs, shown.split("\\").filter(Boolean), typed);
    }
    // Up, Back and a breadcrumb segment work on it as on any path.
    const photos2024 = winPath(path.join(root, "photos", "2024"));
    await page.keyboard.press("Control+l");
    await page.fill("#addr-input", path.join(root, "photos", "2024"));
    await page.press("#addr-input", "Enter");
    await page.waitForFunction((w) => __oskeliTest.currentPath === w, photos2024);
    await page.click("#up-btn");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(path.join(root, "photos")));
    await page.click("#back-btn");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), photos2024);
    await page.click('#breadcrumb .crumb-seg:text-is("photos")');
    await settle(page);
    await page.keyboard.press("Escape");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(path.join(root, "photos")) + "\\");
  } finally {
    await closePage(s);
  }
});
