"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, rightClick, menuLabels, chooseMenu, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

const state = (page) => page.evaluate(() => ({
  path: __oskeliTest.currentPath,
  back: document.getElementById("back-btn").disabled,
  forward: document.getElementById("forward-btn").disabled,
}));

test("navigation history: Back/Forward enablement, Up, typed paths with quotes", async () => {
  const root = makeTree({ "a/": { "b/": {} }, "c/": {} });
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    // Start-up opened C:\ only: nothing to go back to.
    assert.deepStrictEqual(await state(page), { path: "C:\\", back: true, forward: true });
    const steps = [
      // [action, argument, expected path, back disabled, forward disabled]
      ["go", R, R, false, true],
      ["go", R + "\\a", R + "\\a", false, true],
      ["go", R + "\\a", R + "\\a", false, true],        // the same folder twice: two history entries
      ["back", null, R + "\\a", false, false],
      ["back", null, R, false, false],
      ["forward", null, R + "\\a", false, false],
      ["up", null, R, false, true],                    // Up is a navigation: Forward is emptied
      ["back", null, R + "\\a", false, false],
      ["type", `  "${R}\\c"  `, R + "\\c", false, true],
      ["type", "   ", R + "\\c", false, true],          // blank entry only closes the editor
      ["go", "C:\\", "C:\\", false, true],
      ["up", null, "C:\\", false, true],               // no parent above a drive root
      ["go", R + "\\a\\b\\", R + "\\a\\b\\", false, true],
      ["up", null, R + "\\a", false, true],            // trailing backslash ignored
      ["back", null, R + "\\a\\b\\", false, false],
    ];
    for (const [action, arg, want, back, forward] of steps) {
      if (action === "go") await go(page, arg);
      else if (action === "back") await page.click("#back-btn");
      else if (action === "forward") await page.click("#forward-btn");
      else if (action === "up") await page.click("#up-btn");
      else if (action === "type") {
        // Click the breadcrumb's empty end: its centre may be a segment, which would navigate first
        // and could take the focus from the editor that then opens.
        {
          const bc = await page.locator("#breadcrumb").boundingBox();
          await page.click("#breadcrumb", { position: { x: bc.width - 4, y: bc.height / 2 } });
        }
        // The editor opens, and stays open even when the previous one lost its focus only just now.
        await page.waitForSelector("#addr-input", { state: "visible", timeout: 10000 });
        await page.fill("#addr-input", arg);
        await page.press("#addr-input", "Enter");
        // A typed path is looked up first (folder, file or nothing): the editor closes on the answer.
        await page.waitForSelector("#addr-input", { state: "hidden", timeout: 10000 });
      }
      await settle(page);
      assert.deepStrictEqual(await state(page), { path: want, back, forward }, `${action} ${arg || ""}`);
    }
    const parents = await page.evaluate(() =>
      ["C:\\Users\\Bob", "C:\\Users", "C:\\", "C:", "C:\\Windows\\", "name",
        "\\\\srv\\share\\a\\b", "\\\\srv\\share\\a", "\\\\srv\\share", "\\\\srv\\share\\"].map(__oskeliTest.parentPath));
    // A share's root is the top of a network path, as a drive's root is.
    assert.deepStrictEqual(parents, ["C:\\Users", "C:\\", null, null, "C:\\", null,
      "\\\\srv\\share\\a", "\\\\srv\\share", null, null]);
  } finally {
    await closePage(s);
  }
});

test("breadcrumb segments lead to their targets", async () => {
  const root = makeTree({ "Users/": { "Bob/": {} } });
  const R = winPath(root);
  const rootSegs = R.split("\\").slice(1);
  const s = await openApp();
  try {
    const { page } = s;
    const crumbs = () => page.evaluate(() => Array.from(document.querySelectorAll("#breadcrumb span")).map(
      (el) => el.className === "crumb-sep" ? "›" : [el.textContent, el.getAttribute("data-target")]));
    const prefix = [["C:", "C:\\"], "›"];
    let acc = "C:\\";
    rootSegs.forEach((seg) => { acc += seg + "\\"; prefix.push([seg, acc], "›"); });
    const cases = [
      ["C:\\", [["C:", "C:\\"]]],
      [R + "\\Users\\Bob", [...prefix, ["Users", R + "\\Users\\"], "›", ["Bob", R + "\\Users\\Bob"]]],
      [R + "\\Users\\", [...prefix, ["Users", R + "\\Users"]]],
      // A network path: the share's root is one segment.
      ["\\\\srv\\share\\a\\b", [["\\\\srv\\share", "\\\\srv\\share\\"], "›", ["a", "\\\\srv\\share\\a\\"], "›",
        ["b", "\\\\srv\\share\\a\\b"]]],
      ["\\\\srv\\share\\", [["\\\\srv\\share", "\\\\srv\\share"]]],
    ];
    for (const [p, want] of cases) {
      await go(page, p);
      assert.deepStrictEqual(await crumbs(), want, p);
    }
    // A click on a segment only opens its target: the focus stays out of the address editor.
    await go(page, R + "\\Users\\Bob");
    await page.click('#breadcrumb .crumb-seg:text-is("Users")');
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), R + "\\Users\\");
    assert.strictEqual(await page.isVisible("#addr-input"), false);
    assert.notStrictEqual(await page.evaluate(() => document.activeElement.id), "addr-input");
    // The empty part of the bar, Ctrl+L and F4 open the editor with the path.
    const bc = await page.locator("#breadcrumb").boundingBox();
    for (const how of ["click", "Control+l", "F4"]) {
      await page.mouse.click(bc.x + bc.width / 2, bc.y + bc.height + 200);
      if (how === "click") await page.click("#breadcrumb", { position: { x: bc.width - 4, y: bc.height / 2 } });
      else await page.keyboard.press(how);
      assert.strictEqual(await page.isVisible("#addr-input"), true, how);
      assert.strictEqual(await page.inputValue("#addr-input"), R + "\\Users\\", how);
      await page.press("#addr-input", "Escape");
      assert.strictEqual(await page.isVisible("#breadcrumb"), true, how);
    }
  } finally {
    await closePage(s);
  }
});

test("a narrow window folds the start of a long path and keeps the folder shown in view", async () => {
  const deep = ["Projects-with-a-long-name", "Customer-Accounts-2026", "Quarterly-Reports-Archive", "Final-Versions", "Approved"];
  let tree = {};
  for (const name of deep.slice().reverse()) tree = { [name + "/"]: tree };
  const R = winPath(makeTree(tree));
  const s = await openApp({ viewport: { width: 820, height: 560 } });
  try {
    const { page } = s;
    const shown = R + "\\" + deep.join("\\");
    await go(page, shown);
    const bar = await page.evaluate(() => {
      const bc = document.getElementById("breadcrumb");
      const box = bc.getBoundingClientRect();
      const segs = Array.from(bc.querySelectorAll(".crumb-seg"));
      const last = segs[segs.length - 1].getBoundingClientRect();
      return { first: segs[0].textContent, fold: segs[0].getAttribute("data-target"), last: segs[segs.length - 1].textContent,
        lastInside: last.left >= box.left && last.right <= box.right + 0.5, fits: bc.scrollWidth <= bc.clientWidth };
    });
    assert.deepStrictEqual({ first: bar.first, last: bar.last, lastInside: bar.lastInside, fits: bar.fits },
      { first: "«…", last: "Approved", lastInside: true, fits: true });
    // The fold leads to the deepest folder it holds.
    assert.ok(shown.startsWith(bar.fold.replace(/\\$/, "")), bar.fold);
    await page.click("#breadcrumb .crumb-fold");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), bar.fold);
    // Wide enough again, the whole path shows.
    await page.setViewportSize({ width: 1800, height: 820 });
    await page.waitForFunction(() => window.innerWidth === 1800);
    await go(page, shown);
    await page.waitForFunction(() => !document.querySelector("#breadcrumb .crumb-fold"), null, { timeout: 10000 });
  } finally {
    await closePage(s);
  }
});

test("typed addresses: a folder opens, a file opens with its program, a path that names nothing is refused", async () => {
  const root = makeTree({ "docs/": { "note.txt": "n" } });
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    await page.evaluate(() => {
      window.__opened = [];
      backend.open_file = (p) => { window.__opened.push(p); return Promise.resolve(); };
    });
    const type = async (text) => {
      await page.keyboard.press("Control+l");
      await page.fill("#addr-input", text);
      await page.press("#addr-input", "Enter");
      await settle(page);
    };
    const missing = R + "\\Nope";
    await type(missing);
    await page.waitForSelector("#toast-container .toast");
    assert.deepStrictEqual(await page.$$eval("#toast-container .toast", (els) => els.map((e) => e.textContent)),
      [`Cannot find '${missing}'. Check the spelling and try again.`]);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), R, "the view stays");
    assert.strictEqual(await page.isVisible("#addr-input"), true, "the editor stays open for correcting");
    assert.strictEqual(await page.inputValue("#addr-input"), missing);
    await page.press("#addr-input", "Escape");

    await type(R + "\\docs\\note.txt");
    await page.waitForFunction(() => window.__opened.length > 0, null, { timeout: 10000 });
    assert.deepStrictEqual(await page.evaluate(() => window.__opened), [R + "\\docs\\note.txt"]);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), R);
    assert.strictEqual(await page.isVisible("#addr-input"), false);

    await type(R + "\\docs");
    await page.waitForFunction((want) => __oskeliTest.currentPath === want, R + "\\docs", { timeout: 10000 });
    assert.strictEqual(await page.isVisible("#addr-input"), false);
  } finally {
    await closePage(s);
  }
});

test("sidebar: special folders open the home's folders, the active mark moves", async () => {
  const home = makeTempDir("oskeli-home-");
  const names = ["Desktop", "Downloads", "Documents", "Pictures", "Videos", "Music"];
  for (const n of names) fs.mkdirSync(path.join(home, n));
  fs.writeFileSync(path.join(home, "Music", "song.mp3"), "x");
  const s = await openApp({ home });
  try {
    const { page } = s;
    // The mark follows the folder shown: the first drive, which no place holds, marks none.
    assert.deepStrictEqual(await page.$$eval("#sidebar .sidebar-item.active", (els) => els.map((e) => e.textContent.trim())), []);
    for (const n of names) {
      await page.click(`#sidebar .special-item[data-path="${n.toLowerCase()}"]`);
      await settle(page);
      await settle(page);
      assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(home) + "\\" + n, n);
      assert.deepStrictEqual(await page.$$eval("#sidebar .active", (els) => els.map((e) => e.getAttribute("data-path"))), [n.toLowerCase()]);
    }
    assert.strictEqual(await page.textContent("#sb-items"), "1 item");
    // The Recycle Bin takes the mark without changing the view.
    await page.click("#recycle-bin-item");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), winPath(home) + "\\Music");
    assert.deepStrictEqual(await page.$$eval("#sidebar .active", (els) => els.map((e) => e.id)), ["recycle-bin-item"]);
    await page.click("#recycle-bin-item", { button: "right" });
    await page.waitForSelector("#context-menu.visible", { timeout: 10000 });
    assert.deepStrictEqual(await page.$$eval("#context-menu .ctx-item", (els) => els.map((e) => e.textContent)), ["Open", "Empty Recycle Bin"]);
    // Pinned folders come from the host's list; a drive root is labelled by itself.
    await page.evaluate(() => window.__emit("quick_access_changed", JSON.stringify(["D:\\", "C:\\Users\\Bob\\"])));
    assert.deepStrictEqual(await page.$$eval("#quick-access-list .sb-label", (els) => els.map((e) => e.textContent)), ["D:", "Bob"]);
    await page.evaluate(() => window.__emit("quick_access_changed", "not json"));
    assert.strictEqual(await page.$$eval("#quick-access-list .sidebar-item", (els) => els.length), 0);
  } finally {
    await closePage(s);
  }
});

test("a pinned folder's right-click opens its menu; Unpin from it is undone by Ctrl+Z", async () => {
  const root = makeTree({ "alpha/": { "in alpha.txt": "a" }, "beta/": {} });
  const A = winPath(root) + "\\alpha", B = winPath(root) + "\\beta";
  const s = await openApp();
  try {
    const { page } = s;
    const pins = () => page.$$eval("#quick-access-list .qa-item", (els) => els.map((e) => e.getAttribute("data-path")));
    const savedPins = () => JSON.parse(fs.readFileSync(path.join(s.host.home, ".oskelifile_explorer_config.json"), "utf8")).quick_access;
    await page.evaluate(([a, b]) => Promise.all([backend.pin_folder(a), backend.pin_folder(b)]), [A, B]);
    await page.waitForFunction(() => document.querySelectorAll("#quick-access-list .qa-item").length === 2);
    const pin = (p) => `#quick-access-list .qa-item[data-path="${p.replace(/\\/g, "\\\\")}"]`;

    // The right-click only opens the menu: nothing is unpinned yet.
    await rightClick(page, pin(A));
    assert.deepStrictEqual(await menuLabels(page), ["Open", "Open in new tab", "Open in new window", "Unpin from Quick access", "Properties"]);
    await settle(page);
    assert.deepStrictEqual(await pins(), [A, B]);
    assert.deepStrictEqual(savedPins(), [A, B]);

    await clearToasts(page);
    await chooseMenu(page, "Unpin from Quick access");
    await page.waitForFunction(() => document.querySelectorAll("#quick-access-list .qa-item").length === 1);
    assert.deepStrictEqual(await pins(), [B]);
    assert.deepStrictEqual(savedPins(), [B]);
    assert.deepStrictEqual(await toasts(page), ["Removed from Quick access"]);

    await clearToasts(page);
    await page.keyboard.press("Control+z");
    await page.waitForFunction(() => document.querySelectorAll("#quick-access-list .qa-item").length === 2);
    assert.deepStrictEqual(await pins(), [B, A]);
    assert.deepStrictEqual(savedPins(), [B, A]);
    await page.waitForSelector("#toast-container .toast");
    assert.deepStrictEqual(await toasts(page), ["Undone: unpin of \u201calpha\u201d"]);

    // Open shows the folder; Properties opens the dialog on it.
    await rightClick(page, pin(A));
    await chooseMenu(page, "Open");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), A);
    await rightClick(page, pin(A));
    await chooseMenu(page, "Properties");
    await page.waitForFunction(() => document.getElementById("properties-modal").style.display === "flex" &&
      /alpha/.test(document.getElementById("properties-modal").textContent) &&
      !/counting/.test(document.getElementById("properties-modal").textContent));
    await page.keyboard.press("Escape");

    // In Persian the same menu speaks Persian.
    await page.evaluate(() => __oskeliTest.applyLanguage("fa"));
    await rightClick(page, pin(B));
    assert.deepStrictEqual(await menuLabels(page), ["باز کردن", "باز کردن در زبانه\u200cی جدید", "باز کردن در پنجره\u200cی جدید", "برداشتن از دسترسی سریع", "مشخصات"]);
  } finally {
    await closePage(s);
  }
});

test("status bar: item counts, selection count and size, volume figures", async () => {
  const root = makeTree({ "one/": { "only.txt": "1" }, "a.bin": Buffer.alloc(1536), "b.bin": Buffer.alloc(1024 * 1024), "sub/": {} });
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    const bar = () => page.evaluate(() => ["sb-items", "sb-sel", "sb-drive"].map((id) => document.getElementById(id).textContent));
    await go(page, R);
    let [items, sel, drive] = await bar();
    assert.strictEqual(items, "4 items");
    assert.strictEqual(sel, "");
    assert.match(drive, /^\d+\.\d (KB|MB|GB|TB) free of \d+\.\d (KB|MB|GB|TB)$/);
    const cases = [
      // [name clicked, selection text]
      ["a.bin", "1 selected (1.5 KB)"],
      ["b.bin", "1 selected (1.0 MB)"],
      ["sub", "1 selected"],
    ];
    for (const [name, want] of cases) {
      await page.click(`#file-list [data-path="${R.replace(/\\/g, "\\\\")}\\\\${name}"]`);
      [items, sel] = await bar();
      assert.strictEqual(sel, want, name);
      assert.strictEqual(await page.$$eval("#file-list .selected", (els) => els.length), 1);
    }
    await page.click("#file-list", { position: { x: 600, y: 300 } });
    assert.strictEqual((await bar())[1], "");
    await go(page, R + "\\one");
    assert.strictEqual((await bar())[0], "1 item");
    await go(page, R + "\\missing");
    assert.strictEqual((await bar())[0], "0 items");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), R + "\\missing");
  } finally {
    await closePage(s);
  }
});
