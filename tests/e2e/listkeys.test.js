"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, menuLabels, toasts, clearToasts, contrast } = require("./support/page");

test.after(closeBrowser);

async function sortByName(page) {
  await page.evaluate(() => { __oskeliTest.sortField = "name"; __oskeliTest.sortDirection = "asc"; return backend.set_sort("name", "asc"); });
}

// Starts a case with nothing selected and no keyboard history.
async function fresh(page) {
  await page.evaluate(() => {
    __oskeliTest.exitSelectMode();
    __oskeliTest.clearSelection();
    __oskeliTest.shiftAnchor = null;
    __oskeliTest.keyCursor = null;
    __oskeliTest.typeAhead.text = "";
    __oskeliTest.typeAhead.at = 0;
    __oskeliTest.hideContextMenu();
    document.activeElement.blur();
  });
}

// What the keys changed: the single selection's index, select mode and its indices, the focus.
function listState(page) {
  return page.evaluate(() => ({
    at: lastEntries.findIndex((e) => e.path === __oskeliTest.selectedFilePath),
    mode: __oskeliTest.selectMode,
    set: __oskeliTest.selectedFiles.map((p) => lastEntries.findIndex((e) => e.path === p)).sort((a, b) => a - b),
    focus: document.activeElement.id || document.activeElement.tagName,
  }));
}

const range = (lo, hi) => Array.from({ length: hi - lo + 1 }, (_, i) => lo + i);

// [case, keys (a "click:i" step clicks the entry at index i), expected single selection index,
//  expected select-mode indices (null: select mode off)] as functions of the column count c and
// the entry count n.
const ICON_KEYS = [
  ["the first arrow selects the first entry", ["ArrowRight"], () => 0, null],
  ["Home", ["ArrowDown", "ArrowDown", "Home"], () => 0, null],
  ["End", ["End"], (c, n) => n - 1, null],
  ["Right moves along the row", ["Home", "ArrowRight", "ArrowRight"], () => 2, null],
  ["Left stops at the first entry", ["Home", "ArrowLeft"], () => 0, null],
  ["Right stops at the last entry", ["End", "ArrowRight"], (c, n) => n - 1, null],
  ["Down moves by the columns", ["Home", "ArrowDown"], (c) => c, null],
  ["Up moves by the columns", ["Home", "ArrowDown", "ArrowDown", "ArrowUp"], (c) => c, null],
  ["Up stays in the first row", ["Home", "ArrowRight", "ArrowUp"], () => 1, null],
  ["Down into a shorter last row takes its last entry", ["Home", "ArrowRight", "ArrowRight", "ArrowDown", "ArrowDown", "ArrowDown"], (c, n) => n - 1, null],
  ["Down stays in the last row", ["End", "ArrowDown"], (c, n) => n - 1, null],
  ["movement starts at the clicked entry", ["click:3", "ArrowRight"], () => 4, null],
  ["Shift+Right extends a range", ["Home", "Shift+ArrowRight", "Shift+ArrowRight"], () => 2, () => [0, 1, 2]],
  ["Shift+Down takes a row of entries", ["Home", "Shift+ArrowDown"], (c) => c, (c) => range(0, c)],
  ["Shift+Left shrinks the range again", ["Home", "Shift+ArrowRight", "Shift+ArrowRight", "Shift+ArrowLeft"], () => 1, () => [0, 1]],
  ["Shift+Home from the end takes everything", ["End", "Shift+Home"], () => 0, (c, n) => range(0, n - 1)],
  ["Shift from a clicked entry", ["click:1", "Shift+ArrowRight"], () => 2, () => [1, 2]],
  ["a plain arrow ends the range", ["Home", "Shift+ArrowRight", "ArrowRight"], () => 2, null],
];

const DETAIL_KEYS = [
  ["the first arrow selects the first row", ["ArrowDown"], () => 0, null],
  ["Down moves one row", ["Home", "ArrowDown", "ArrowDown"], () => 2, null],
  ["Up moves one row", ["End", "ArrowUp"], (c, n) => n - 2, null],
  ["Left and Right do not move", ["Home", "ArrowDown", "ArrowRight", "ArrowLeft"], () => 1, null],
  ["End", ["End"], (c, n) => n - 1, null],
  ["Shift+Down extends a range", ["Home", "Shift+ArrowDown", "Shift+ArrowDown"], () => 2, () => [0, 1, 2]],
  ["Shift+Up from the end", ["End", "Shift+ArrowUp"], (c, n) => n - 2, (c, n) => [n - 2, n - 1]],
];

async function runTable(page, table, view) {
  const c = await page.evaluate(() => (__oskeliTest.viewMode === "details" ? 1 : __oskeliTest.fv.columns));
  const n = await page.evaluate(() => lastEntries.length);
  for (const [name, keys, at, set] of table) {
    await fresh(page);
    for (const k of keys) {
      if (k.startsWith("click:")) await page.click(`#file-list [data-index="${k.slice(6)}"]`);
      else await page.keyboard.press(k);
    }
    const got = await listState(page);
    assert.strictEqual(got.at, at(c, n), `${view}: ${name}: selection`);
    assert.strictEqual(got.mode, set !== null, `${view}: ${name}: select mode`);
    if (set) assert.deepStrictEqual(got.set, set(c, n), `${view}: ${name}: range`);
    assert.strictEqual(got.focus, "file-list", `${view}: ${name}: the list has the focus`);
  }
}

test("arrows, Home, End and PageDown move the selection by the grid and by rows; Shift extends", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    await sortByName(page);
    const c = await page.evaluate(() => { __oskeliTest.setViewMode("icons"); return __oskeliTest.fv.columns; });
    assert.ok(c >= 3, "the window holds at least three columns of tiles");
    // Three full rows and a last row of two.
    const n = 3 * c + 2;
    const tree = {};
    for (let i = 0; i < n; i++) tree[`f${String(i).padStart(3, "0")}.txt`] = "x";
    const root = makeTree(tree);
    await go(page, winPath(root));
    assert.strictEqual(await page.evaluate(() => __oskeliTest.fv.columns), c);
    await runTable(page, ICON_KEYS, "icons");
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    await settle(page);
    await runTable(page, DETAIL_KEYS, "details");
    await page.evaluate(() => __oskeliTest.setViewMode("icons"));
  } finally {
    await closePage(s);
  }
});

test("Enter opens the entry the keys reached; Backspace goes back up", async () => {
  const root = makeTree({ "alpha/": { "inner.txt": "i" }, "beta.txt": "b" });
  const s = await openApp();
  try {
    const { page } = s;
    await sortByName(page);
    await go(page, winPath(root));
    await fresh(page);
    await page.keyboard.press("Home");
    await page.keyboard.press("Enter");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(path.join(root, "alpha")));
    await page.keyboard.press("Backspace");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath.replace(/\\+$/, "")), winPath(root));
    // A focused toolbar button takes Enter for itself: it does not open the selection.
    await page.keyboard.press("Home");
    await page.focus("#refresh-btn");
    await page.keyboard.press("Enter");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath.replace(/\\+$/, "")), winPath(root));
  } finally {
    await closePage(s);
  }
});

// Whether the entry at `index` is drawn and lies wholly inside the list's visible part (below the
// details header).
function entryInView(page, index) {
  return page.evaluate((i) => {
    const el = document.querySelector(`#file-list [data-index="${i}"]`);
    if (!el) return "not drawn";
    const list = document.getElementById("file-list").getBoundingClientRect();
    const header = document.querySelector("#file-list .details-header");
    const top = list.top + (header ? header.getBoundingClientRect().height : 0);
    const r = el.getBoundingClientRect();
    return r.top >= top - 1 && r.bottom <= list.bottom + 1 ? "visible" : `outside (${r.top}..${r.bottom} of ${top}..${list.bottom})`;
  }, index);
}

test("a 3,000-entry folder: the entry the keys reach is scrolled into view and drawn", async () => {
  const N = 3000;
  const tree = {};
  for (let i = 0; i < N; i++) tree[`n${String(i).padStart(4, "0")}.txt`] = "";
  const root = makeTree(tree);
  const s = await openApp();
  try {
    const { page } = s;
    await sortByName(page);
    await go(page, winPath(root));
    for (const view of ["icons", "details"]) {
      await page.evaluate((v) => __oskeliTest.setViewMode(v), view);
      await settle(page);
      const perPage = await page.evaluate(() => {
        const list = document.getElementById("file-list");
        const header = list.querySelector(".details-header");
        const rowH = __oskeliTest.viewMode === "details" ? __oskeliTest.ROW_HEIGHT : __oskeliTest.tileSize;
        const rows = Math.max(1, Math.floor((list.clientHeight - (header ? header.offsetHeight : 0)) / rowH));
        return rows * (__oskeliTest.viewMode === "details" ? 1 : __oskeliTest.fv.columns);
      });
      // [keys, index reached]
      const steps = [
        [["End"], N - 1],
        [["Home"], 0],
        [["PageDown"], perPage],
        [["PageDown", "PageDown"], 3 * perPage],
        [["PageUp"], 2 * perPage],
        ["n2500", 2500],
        [["ArrowUp"], view === "details" ? 2499 : 2500 - (await page.evaluate(() => __oskeliTest.fv.columns))],
        [["Home"], 0],
      ];
      await fresh(page);
      for (const [keys, want] of steps) {
        // A typed name goes in one burst, as quick typing does.
        if (typeof keys === "string") await page.keyboard.type(keys);
        else for (const k of keys) await page.keyboard.press(k);
        const at = await page.evaluate(() => lastEntries.findIndex((e) => e.path === __oskeliTest.selectedFilePath));
        assert.strictEqual(at, want, `${view}: ${keys}`);
        assert.strictEqual(await entryInView(page, want), "visible", `${view}: ${keys} shows entry ${want}`);
        assert.ok(await page.evaluate(() => __oskeliTest.fv.drawn.size < 1000), `${view}: only part of the folder is drawn`);
      }
    }
  } finally {
    await closePage(s);
  }
});

// [case, set-up, keys, expected selected name (null: none), expected focus]. Set-ups: "search"
// the search field focused, "sort" the sort dialog open, "gap" more than a second since the
// previous letter, "menu" the background menu open.
const TYPED = [
  ["a letter selects the first name starting with it", null, ["b"], "banana.txt"],
  ["letters are compared without case", null, ["B"], "banana.txt"],
  ["the same letter again walks on", null, ["b", "b"], "Blueberry.txt"],
  ["the same letter wraps around", null, ["b", "b", "b"], "banana.txt"],
  ["quick letters make one prefix", null, ["b", "l"], "Blueberry.txt"],
  ["a longer prefix stays on a matching entry", null, ["a", "p", "r"], "apricot.txt"],
  ["a prefix nobody has changes nothing", null, ["c", "z"], "cherry.txt"],
  ["a letter after a pause starts a new prefix", "gap", ["c"], "cherry.txt"],
  ["letters in the search field are text", "search", ["b"], null],
  ["letters with a dialog open do nothing", "sort", ["b"], null],
  ["letters with a menu open do nothing", "menu", ["b"], null],
];

test("typing the start of a name selects the next entry with it", async () => {
  const root = makeTree({ "apple.txt": "", "apricot.txt": "", "banana.txt": "", "Blueberry.txt": "", "cherry.txt": "" });
  const s = await openApp();
  try {
    const { page } = s;
    await sortByName(page);
    await go(page, winPath(root));
    for (const [name, setup, keys, want] of TYPED) {
      await fresh(page);
      await page.evaluate(() => { document.getElementById("search-box").value = ""; });
      if (setup === "search") await page.focus("#search-box");
      if (setup === "sort") await page.evaluate(() => __oskeliTest.openSortModal());
      if (setup === "menu") await page.evaluate(() => __oskeliTest.showContextMenu(__oskeliTest.backgroundMenuEntries(), { clientX: 400, clientY: 300 }));
      for (const k of keys) {
        if (setup === "gap") await page.evaluate(() => { __oskeliTest.typeAhead.at -= 2000; });
        await page.keyboard.press(k);
      }
      const got = await page.evaluate(() => (__oskeliTest.selectedFilePath ? __oskeliTest.selectedFilePath.split("\\").pop() : null));
      assert.strictEqual(got, want, name);
      if (setup === "search") {
        assert.strictEqual(await page.inputValue("#search-box"), "b", name);
        await page.evaluate(() => { __oskeliTest.exitSearch(); document.getElementById("search-box").value = ""; });
        await settle(page);
      }
      if (setup === "sort") await page.keyboard.press("Escape");
    }
    // A letter with Ctrl stays a shortcut: Ctrl+C copies, it does not select "cherry.txt".
    await fresh(page);
    await clearToasts(page);
    await page.keyboard.press("Control+c");
    assert.deepStrictEqual(await toasts(page), ["No files selected"]);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFilePath), null);
  } finally {
    await closePage(s);
  }
});

// The focused entry's text in the item menu, or the focused element's id.
function menuFocus(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    return el.classList.contains("ctx-item") || el.closest("#more-menu") ? el.textContent : el.id || el.tagName;
  });
}

test("Shift+F10 and the menu key open the menu at the entry; arrows, Enter and Escape work it", async () => {
  const root = makeTree({ "a.txt": "a", "b.txt": "b", "c.txt": "c" });
  const s = await openApp();
  try {
    const { page } = s;
    await sortByName(page);
    await go(page, winPath(root));
    await page.evaluate(() => __oskeliTest.setViewMode("icons"));
    await settle(page);
    // The pointer rests far away from the entry; the menu opens at the entry all the same.
    await page.mouse.move(1200, 780);
    await fresh(page);
    await page.keyboard.press("End");
    await page.keyboard.press("Shift+F10");
    const labels = await menuLabels(page);
    assert.strictEqual(labels && labels[0], "Open");
    assert.ok(labels.includes("Properties"), "the item menu");
    const [menuBox, entryBox] = await Promise.all([page.locator("#context-menu").boundingBox(), page.locator(entry("c.txt")).boundingBox()]);
    assert.ok(menuBox.x >= entryBox.x && menuBox.x <= entryBox.x + entryBox.width, "the menu starts inside the entry, across");
    assert.ok(menuBox.y >= entryBox.y && menuBox.y <= entryBox.y + entryBox.height, "the menu starts inside the entry, down");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.contextTarget.split("\\").pop()), "c.txt");

    // [keys, the focused entry afterwards]
    const moves = [
      [[], "Open"],
      [["ArrowDown"], "Open with…"],
      [["ArrowDown", "ArrowUp"], "Open"],
      [["ArrowUp"], "Properties"],
      [["End", "ArrowDown"], "Open"],
      [["End", "Home"], "Open"],
    ];
    for (const [keys, want] of moves) {
      await page.evaluate(() => { const m = document.getElementById("context-menu"); __oskeliTest.focusMenuItem(m, 0); });
      for (const k of keys) await page.keyboard.press(k);
      assert.strictEqual(await menuFocus(page), want, keys.join(" ") || "opened");
    }
    // Escape closes the menu and gives the focus back to the list.
    await page.keyboard.press("Escape");
    assert.strictEqual(await menuLabels(page), null);
    assert.strictEqual(await menuFocus(page), "file-list");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFilePath.split("\\").pop()), "c.txt", "Escape keeps the selection");
    // Enter chooses the focused entry: "Copy" puts the file on the clipboard.
    await clearToasts(page);
    await page.keyboard.press("ContextMenu");
    for (let i = 0; i < 20 && (await menuFocus(page)) !== "Copy"; i++) await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    assert.strictEqual(await menuLabels(page), null);
    assert.deepStrictEqual(await toasts(page), ["Copied 1 item"]);
    assert.deepStrictEqual(await page.evaluate(() => __oskeliTest.clipboard.files.map((p) => p.split("\\").pop())), ["c.txt"]);
    // With nothing selected the menu key opens the background menu.
    await fresh(page);
    await page.focus("#file-list");
    await page.keyboard.press("ContextMenu");
    const background = await menuLabels(page);
    assert.ok(background && background.includes("New Folder") && !background.includes("Open"), "the background menu");
    await page.keyboard.press("Escape");
    assert.strictEqual(await menuFocus(page), "file-list");

    // The More dropdown: opened by keyboard it takes the focus; Escape gives it back.
    await page.focus("#more-btn");
    await page.keyboard.press("Enter");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.isMenuOpen(document.getElementById("more-menu"))), true);
    assert.strictEqual(await menuFocus(page), "Preview");
    await page.keyboard.press("ArrowUp");
    assert.strictEqual(await menuFocus(page), "Sort");
    await page.keyboard.press("Escape");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.isMenuOpen(document.getElementById("more-menu"))), false);
    assert.strictEqual(await menuFocus(page), "more-btn");
    // Enter on an entry chooses it: "Sort" opens the sort dialog with its button focused.
    await page.keyboard.press("Enter");
    await page.keyboard.press("End");
    await page.keyboard.press("Enter");
    assert.strictEqual(await page.evaluate(() => document.getElementById("sort-modal").style.display), "flex");
    assert.strictEqual(await menuFocus(page), "sort-apply-btn");
    await page.keyboard.press("Escape");
    assert.strictEqual(await page.evaluate(() => document.getElementById("sort-modal").style.display), "none");
  } finally {
    await closePage(s);
  }
});

test("the mouse's Back and Forward buttons move through the history", async () => {
  const root = makeTree({ "one/": {}, "two/": {} });
  const s = await openApp();
  try {
    const { page, context } = s;
    const cdp = await context.newCDPSession(page);
    const press = async (button) => {
      for (const type of ["mousePressed", "mouseReleased"]) {
        await cdp.send("Input.dispatchMouseEvent", { type, x: 600, y: 500, button, clickCount: 1 });
      }
      await settle(page);
    };
    const folder = () => page.evaluate(() => __oskeliTest.currentPath.split("\\").filter(Boolean).pop());
    await go(page, winPath(path.join(root, "one")));
    await go(page, winPath(path.join(root, "two")));
    const url = page.url();
    // [button, folder shown afterwards]
    for (const [button, want] of [["back", "one"], ["forward", "two"], ["back", "one"]]) {
      await press(button);
      assert.strictEqual(await folder(), want, button);
    }
    assert.strictEqual(page.url(), url, "the page itself stays");
  } finally {
    await closePage(s);
  }
});

test("keyboard focus shows a ring that stands out in every theme", async () => {
  const root = makeTree({ "a.txt": "a" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    const themes = await page.evaluate(() => __oskeliTest.THEMES);
    assert.strictEqual(themes.length, 9);
    for (const theme of themes) {
      await page.evaluate((t) => __oskeliTest.applyTheme(t), theme);
      const ringOf = (selector) => page.evaluate((selector) => {
        const el = selector ? document.querySelector(selector) : document.activeElement;
        const cs = getComputedStyle(el);
        const probe = document.createElement("div");
        probe.style.color = getComputedStyle(document.body).getPropertyValue("--bg").trim();
        document.body.appendChild(probe);
        const bg = getComputedStyle(probe).color;
        probe.remove();
        return { style: cs.outlineStyle, width: cs.outlineWidth, color: cs.outlineColor, bg };
      }, selector);
      // [what is focused by keyboard, how, the element that shows the ring (null: the focused one)]
      const rings = [
        ["a toolbar button", async () => {
          await page.focus("#refresh-btn");
          await page.keyboard.press("Shift+Tab");
          assert.strictEqual(await page.evaluate(() => document.activeElement.id), "up-btn", "Shift+Tab goes back along the toolbar");
        }, null],
        ["the entry the keys reached", async () => {
          await page.evaluate(() => { __oskeliTest.clearSelection(); __oskeliTest.keyCursor = null; document.getElementById("file-list").focus(); });
          await page.keyboard.press("Home");
        }, "#file-list .selected"],
        ["a menu entry", async () => {
          await page.keyboard.press("Shift+F10");
          await page.keyboard.press("ArrowDown");
        }, null],
        ["a dialog button", async () => {
          await page.keyboard.press("Escape");
          await page.keyboard.press("F2");
          await page.keyboard.press("Tab");
        }, null],
      ];
      for (const [what, how, where] of rings) {
        await how();
        const got = await ringOf(where);
        assert.strictEqual(got.style, "solid", `${theme}: ${what}`);
        assert.strictEqual(got.width, "2px", `${theme}: ${what}`);
        assert.ok(contrast(got.color, got.bg) >= 3, `${theme}: ${what}: ring ${got.color} on ${got.bg}`);
      }
      await page.keyboard.press("Escape");
      // Focused by the mouse, the same entry has no ring.
      await page.click(entry("a.txt"));
      assert.strictEqual(await page.evaluate(() => getComputedStyle(document.querySelector("#file-list .selected")).outlineStyle), "none", `${theme}: mouse`);
    }
  } finally {
    await closePage(s);
  }
});

test("Tab follows the layout; sidebar entries act on Enter; a clicked button leaves the arrows to the list", async () => {
  const root = makeTree({ "a.txt": "a", "b.txt": "b" });
  const s = await openApp();
  try {
    const { page } = s;
    await sortByName(page);
    await go(page, winPath(root));
    await page.focus("#settings-btn");
    const stops = [];
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press("Tab");
      stops.push(await page.evaluate(() => {
        const el = document.activeElement;
        return el.id || (el.classList.contains("sidebar-item") ? el.textContent.trim() : el.tagName);
      }));
      if (stops[stops.length - 1] === "drive-btn") break;
    }
    assert.deepStrictEqual(stops.filter((x) => !/^(qa|BODY)/.test(x)), [
      "home-item", "🖥️Desktop", "⬇️Downloads", "📄Documents", "🖼️Pictures", "🎬Videos", "🎵Music", "recycle-bin-item", "tab-1", "new-tab-btn",
      "back-btn", "up-btn", "refresh-btn", "split-btn", "search-box", "search-scope", "search-contents", "rename-btn", "more-btn", "file-list", "drive-btn",
    ]);
    // Enter on a sidebar entry opens it as a click does.
    await page.focus('#sidebar .special-item[data-path="documents"]');
    await page.keyboard.press("Enter");
    await settle(page);
    const docs = await page.evaluate(() => backend.get_special_folder("documents"));
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath.replace(/\\+$/, "")), docs.replace(/\\+$/, ""));
    assert.notStrictEqual(await page.evaluate(() => __oskeliTest.currentPath.replace(/\\+$/, "")), winPath(root));
    // A toolbar button clicked with the mouse keeps the focus, but the arrows still move the selection.
    await go(page, winPath(root));
    await page.click("#refresh-btn");
    await settle(page);
    await page.evaluate(() => { __oskeliTest.clearSelection(); __oskeliTest.keyCursor = null; });
    await page.keyboard.press("ArrowRight");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFilePath && __oskeliTest.selectedFilePath.split("\\").pop()), "a.txt");
  } finally {
    await closePage(s);
  }
});
