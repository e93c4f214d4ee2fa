// Dragging entries onto folders, sidebar places and breadcrumb segments: within one drive the
// items move, Ctrl copies, and the drop asks about taken names as a paste does.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

// Drags `from` onto `to` with the events a browser sends (one DataTransfer for the whole drag);
// answers whether the target accepted the drag and was highlighted while hovered.
async function drag(page, from, to, mods = {}) {
  const seen = await page.evaluate(([from, to, mods]) => {
    const src = document.querySelector(from), dst = document.querySelector(to);
    const dt = new DataTransfer();
    const fire = (el, type) => el.dispatchEvent(new DragEvent(type, Object.assign({ bubbles: true, cancelable: true, dataTransfer: dt }, mods)));
    fire(src, "dragstart");
    fire(dst, "dragenter");
    const accepted = !fire(dst, "dragover");
    const highlighted = dst.classList.contains("drop-target") &&
      getComputedStyle(dst).outlineStyle === "dashed";
    fire(dst, "drop");
    fire(src, "dragend");
    return { accepted, highlighted, left: document.querySelectorAll(".drop-target").length };
  }, [from, to, mods]);
  await settle(page);
  return seen;
}

const exists = (...p) => fs.existsSync(path.join(...p));

test("drag onto a folder entry moves, Ctrl copies, Shift moves; the selection goes along", async () => {
  const root = makeTree({ "a.txt": "A", "b.txt": "B", "c.txt": "C", "d.txt": "D", "e.txt": "E", "box/": {} });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    // A real drag with the mouse.
    await page.dragAndDrop(entry("a.txt"), entry("box"));
    await settle(page);
    await page.waitForFunction(() => !document.querySelector('#file-list [data-path$="\\\\a.txt"]'));
    assert.ok(!exists(root, "a.txt") && fs.readFileSync(path.join(root, "box", "a.txt"), "utf8") === "A");

    const copied = await drag(page, entry("b.txt"), entry("box"), { ctrlKey: true });
    assert.deepStrictEqual(copied, { accepted: true, highlighted: true, left: 0 });
    assert.ok(exists(root, "b.txt") && exists(root, "box", "b.txt"));

    await drag(page, entry("e.txt"), entry("box"), { shiftKey: true });
    assert.ok(!exists(root, "e.txt") && exists(root, "box", "e.txt"));

    // With c and d selected, dragging d takes both.
    await page.click(entry("c.txt"), { modifiers: ["Control"] });
    await page.click(entry("d.txt"), { modifiers: ["Control"] });
    await drag(page, entry("d.txt"), entry("box"));
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["b.txt", "box"]);
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "box")).sort(), ["a.txt", "b.txt", "c.txt", "d.txt", "e.txt"]);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectMode), false);
  } finally {
    await closePage(s);
  }
});

test("drop operation follows the drives and the keys", async () => {
  const s = await openApp();
  try {
    const cases = [
      [["C:\\a\\x.txt"], "C:\\b", {}, "cut"],
      [["C:\\a\\x.txt"], "c:\\b", {}, "cut"],
      [["C:\\a\\x.txt"], "D:\\b", {}, "copy"],
      [["C:\\a\\x.txt", "D:\\y"], "C:\\b", {}, "copy"],
      [["C:\\a\\x.txt"], "C:\\b", { ctrlKey: true }, "copy"],
      [["C:\\a\\x.txt"], "D:\\b", { shiftKey: true }, "cut"],
    ];
    for (const [sources, target, keys, want] of cases) {
      assert.strictEqual(await s.page.evaluate(([a, b, k]) => __oskeliTest.dropOperation(k, a, b), [sources, target, keys]), want,
        JSON.stringify([sources, target, keys]));
    }
  } finally {
    await closePage(s);
  }
});

test("drag onto a pin, a special folder and a breadcrumb segment", async () => {
  const home = makeTempDir("oskeli-home-");
  makeTree({ "Documents/": {}, "Music/": {}, "Desktop/": {} }, home);
  const root = makeTree({ "pinned/": {}, "deep/": { "inner/": { "p.txt": "P", "q.txt": "Q", "r.txt": "R" } } });
  const s = await openApp({ home });
  try {
    const { page } = s;
    await page.evaluate((p) => backend.pin_folder(p), winPath(path.join(root, "pinned")));
    await page.waitForSelector("#quick-access-list .qa-item");
    await go(page, winPath(path.join(root, "deep", "inner")));
    await page.waitForFunction(() => Object.keys(__oskeliTest.specialFolderPaths).length >= 6);

    const pinned = await drag(page, entry("p.txt"), "#quick-access-list .qa-item");
    assert.deepStrictEqual(pinned, { accepted: true, highlighted: true, left: 0 });
    assert.ok(exists(root, "pinned", "p.txt") && !exists(root, "deep", "inner", "p.txt"));

    const special = await drag(page, entry("q.txt"), '#sidebar .special-item[data-path="documents"]', { ctrlKey: true });
    assert.deepStrictEqual(special, { accepted: true, highlighted: true, left: 0 });
    assert.ok(exists(home, "Documents", "q.txt") && exists(root, "deep", "inner", "q.txt"));

    const crumb = '#breadcrumb .crumb-seg[data-target$="\\\\deep\\\\"]';
    const seg = await drag(page, entry("r.txt"), crumb);
    assert.deepStrictEqual(seg, { accepted: true, highlighted: true, left: 0 });
    assert.ok(exists(root, "deep", "r.txt") && !exists(root, "deep", "inner", "r.txt"));
  } finally {
    await closePage(s);
  }
});

test("a folder dropped onto itself or into its own sub-folder is refused", async () => {
  const root = makeTree({ "F/": { "sub/": {}, "f.txt": "F" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await clearToasts(page);
    const self = await drag(page, entry("F"), entry("F"));
    assert.deepStrictEqual(self, { accepted: false, highlighted: false, left: 0 });
    await page.waitForFunction(() => document.querySelectorAll("#toast-container .toast").length > 0);
    assert.deepStrictEqual(await toasts(page), ["The destination folder is the source folder or inside it"]);
    assert.deepStrictEqual(fs.readdirSync(root), ["F"]);
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "F")).sort(), ["f.txt", "sub"]);

    // Into its own sub-folder: F's entry and the breadcrumb of F\sub are never shown together,
    // so the drop names its sources in its data, as a drag from another view does.
    await go(page, winPath(path.join(root, "F", "sub")));
    const into = await page.evaluate((src) => {
      const dst = document.querySelector("#breadcrumb .crumb-seg:last-child");
      const dt = new DataTransfer();
      dt.setData("application/x-oskeli-entries", JSON.stringify([src]));
      return dst.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: dt }));
    }, winPath(path.join(root, "F")));
    assert.strictEqual(into, false);
    await settle(page);
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "F", "sub")), []);
    assert.deepStrictEqual(fs.readdirSync(root), ["F"]);
  } finally {
    await closePage(s);
  }
});

test("a drop onto a taken name asks the conflict question; Cancel writes nothing", async () => {
  const root = makeTree({ "a.txt": "new", "b.txt": "new b", "box/": { "a.txt": "old", "b.txt": "old b" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await drag(page, entry("b.txt"), entry("box"));
    await page.waitForFunction(() => document.getElementById("paste-conflict-modal").style.display === "flex" &&
      document.getElementById("paste-conflict-text").textContent.includes('"b.txt"'));
    await page.click("#paste-conflict-cancel");
    await settle(page);
    assert.strictEqual(fs.readFileSync(path.join(root, "box", "b.txt"), "utf8"), "old b");
    assert.ok(exists(root, "a.txt") && exists(root, "b.txt"));

    await page.click(entry("a.txt"), { modifiers: ["Control"] });
    await page.click(entry("b.txt"), { modifiers: ["Control"] });
    await drag(page, entry("a.txt"), entry("box"));
    await page.waitForFunction(() => document.getElementById("paste-conflict-text").textContent.includes('"a.txt"'));
    assert.strictEqual(await page.textContent("#paste-conflict-count"), "1 of 2");
    await page.click("#paste-conflict-replace");
    await page.waitForFunction(() => document.getElementById("paste-conflict-text").textContent.includes('"b.txt"'));
    await page.click("#paste-conflict-skip");
    await settle(page);
    assert.strictEqual(fs.readFileSync(path.join(root, "box", "a.txt"), "utf8"), "new");
    assert.strictEqual(fs.readFileSync(path.join(root, "box", "b.txt"), "utf8"), "old b");
    assert.ok(!exists(root, "a.txt") && exists(root, "b.txt"));
  } finally {
    await closePage(s);
  }
});

test("files dragged in from another program: browser mode refuses them and the page stays", async () => {
  const root = makeTree({ "a.txt": "A", "box/": {} });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    const before = page.url();
    const seen = await page.evaluate((to) => {
      const dst = document.querySelector(to);
      const dt = new DataTransfer();
      dt.items.add(new File(["x"], "x.txt", { type: "text/plain" }));
      const fire = (type) => dst.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: dt }));
      fire("dragenter");
      const overHandled = !fire("dragover");
      const effect = dt.dropEffect;
      const highlighted = document.querySelectorAll(".drop-target").length;
      const dropHandled = !fire("drop");
      return { overHandled, effect, highlighted, dropHandled };
    }, entry("box"));
    assert.deepStrictEqual(seen, { overHandled: true, effect: "none", highlighted: 0, dropHandled: true });
    await settle(page);
    assert.strictEqual(page.url(), before);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["a.txt", "box"]);
    assert.deepStrictEqual(fs.readdirSync(path.join(root, "box")), []);
  } finally {
    await closePage(s);
  }
});

test("the WebView2 window's drag: the host runs it, and a drag let go over the window drops as the page's own", async () => {
  const root = makeTree({ "a.txt": "A", "b.txt": "B", "c.txt": "C", "box/": {} });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    // The WebView2 window as the page sees it: a file document with window.chrome.webview. The
    // host's drag is stood in for by its answer, with the point in window pixels.
    await page.evaluate(() => {
      window.inDesktopWindow = () => true;
      window.chrome = Object.assign(window.chrome || {}, { webview: {} });
      window.__offered = [];
      backend.offer_dragged_files = (paths) => {
        window.__offered.push(JSON.parse(paths));
        return Promise.resolve(JSON.stringify(window.__end()));
      };
    });
    const cases = [
      // name, dragged, how the drag ended, what is where afterwards
      ["let go on a folder: moved", "a.txt", { ended: "here", over: "box" }, { root: ["b.txt", "box", "c.txt"], box: ["a.txt"] }],
      ["Ctrl held: copied", "b.txt", { ended: "here", over: "box", ctrl: true }, { root: ["b.txt", "box", "c.txt"], box: ["a.txt", "b.txt"] }],
      ["on another program: left to it", "c.txt", { ended: "elsewhere" }, { root: ["b.txt", "box", "c.txt"], box: ["a.txt", "b.txt"] }],
      ["back onto the folder shown: nothing", "c.txt", { ended: "here", over: "self" }, { root: ["b.txt", "box", "c.txt"], box: ["a.txt", "b.txt"] }],
    ];
    for (const [name, from, end, want] of cases) {
      const started = await page.evaluate(([from, end, box]) => {
        const src = document.querySelector(from);
        window.__end = () => {
          if (end.ended !== "here") return { ended: end.ended };
          const r = (end.over === "box" ? document.querySelector(box) : src).getBoundingClientRect();
          const k = window.devicePixelRatio || 1;
          return { ended: "here", x: (r.left + r.width / 2) * k, y: (r.top + r.height / 2) * k, ctrl: !!end.ctrl, shift: false };
        };
        const ev = new DragEvent("dragstart", { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() });
        src.dispatchEvent(ev);
        return { prevented: ev.defaultPrevented, offered: window.__offered.pop() };
      }, [entry(from), end, entry("box")]);
      assert.deepStrictEqual(started, { prevented: true, offered: [winPath(path.join(root, from))] }, name);
      // The host's answer comes before settle's own call is answered, and the paste it starts
      // is waited for.
      await settle(page);
      const now = { root: fs.readdirSync(root).sort(), box: fs.readdirSync(path.join(root, "box")).sort() };
      assert.deepStrictEqual(now, want, name);
    }
  } finally {
    await closePage(s);
  }
});
