"use strict";
// A listing whose text is large is drawn before it is parsed whole: the page must read it exactly
// as a parsed one, wherever it reads it, and an unreadable text still ends as an empty folder.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, openApp, go, settle, entry } = require("./support/page");

test.after(closeBrowser);

const COUNT = 8000;

// Names that a split of the text at entry boundaries could trip over, among plain ones.
const TRICKY = ['a},{"name":"b.txt', "quote\"d.txt", "ünïcødé ✓.txt", "<tag>&amp;.txt", "brace{.txt"];

function makeLargeFolder() {
  const root = makeTempDir("oskeli-large-");
  for (let i = 0; i < COUNT - TRICKY.length; i++) {
    const name = "file-" + String(i).padStart(5, "0") + "-with-a-longer-name" + (i % 40 === 0 ? "" : ".txt");
    if (i % 40 === 0) fs.mkdirSync(path.join(root, name));
    else fs.writeFileSync(path.join(root, name), "x".repeat(i % 17));
  }
  for (const name of TRICKY) fs.writeFileSync(path.join(root, name), "tricky");
  return root;
}

// Navigates to `folder` and records the listing's text as the signal carried it, the parts it came
// in, and whether the page had drawn it before parsing it whole (this handler runs right after
// the page's own).
async function openRecorded(page, folder) {
  await page.evaluate(() => {
    window.__texts = [];
    window.__parts = 0;
    const part = window.__textPart;
    window.__textPart = function () { window.__parts++; return part.apply(this, arguments); };
    backend.directory_listing.connect((text) => {
      window.__texts.push(text);
      window.__staged = __oskeliTest.shownListing instanceof __oskeliTest.StagedListing && !__oskeliTest.shownListing.done;
    });
  });
  await go(page, folder);
  return page.evaluate(() => JSON.parse(window.__texts[window.__texts.length - 1]));
}

test("large listing: read in stages, the same entries everywhere the page reads them", async () => {
  const root = makeLargeFolder();
  const s = await openApp();
  try {
    const { page } = s;
    const parsed = await openRecorded(page, winPath(root));
    assert.strictEqual(parsed.length, COUNT);
    assert.strictEqual(await page.evaluate(() => window.__staged), true, "drawn before it was parsed whole");
    assert.ok(await page.evaluate(() => window.__parts) > 0, "the text came in parts");
    // Drawn first from the staged text: the status bar counts every entry at once.
    assert.strictEqual(await page.textContent("#sb-items"), COUNT + " items");
    assert.deepStrictEqual(await page.evaluate(() => lastEntries), parsed);
    for (const name of TRICKY) assert.ok(parsed.some((e) => e.name === name), name);

    // Keyboard: End selects the last entry, which is drawn once scrolled to.
    await page.click(entry(parsed[0].name));
    await page.keyboard.press("End");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFilePath), parsed[COUNT - 1].path);
    assert.strictEqual(await page.$$eval(".file-item.selected .file-name", (els) => els.map((e) => e.textContent).join()),
      parsed[COUNT - 1].name);

    // Select all counts every entry; the details view draws the same entries by index.
    await page.keyboard.press("Control+a");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFiles.length), COUNT);
    await page.keyboard.press("Escape");
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    await settle(page);
    const rows = await page.$$eval(".details-row", (els) => els.slice(0, 3).map((e) => [Number(e.dataset.index), e.dataset.path]));
    assert.deepStrictEqual(rows, [0, 1, 2].map((i) => [i, parsed[i].path]));

    // A live re-list keeps the selection and the scroll position.
    await page.click(entry(parsed[1].name));
    await page.evaluate(() => { document.getElementById("file-list").scrollTop = 36 * 1000; });
    const before = await page.evaluate(() => [__oskeliTest.selectedFilePath, document.getElementById("file-list").scrollTop]);
    fs.writeFileSync(path.join(root, "zz-new.txt"), "new");
    await page.waitForFunction(() => lastEntries.some((e) => e.name === "zz-new.txt"), null, { timeout: 10000 });
    assert.strictEqual(await page.textContent("#sb-items"), COUNT + 1 + " items");
    assert.deepStrictEqual(await page.evaluate(() => [__oskeliTest.selectedFilePath, document.getElementById("file-list").scrollTop]), before);
    const drawn = await page.$$eval(".details-row", (els) => els.map((e) => [Number(e.dataset.index), e.dataset.path]));
    const now = await page.evaluate(() => lastEntries.map((e) => e.path));
    assert.ok(drawn.length > 0 && drawn.every(([i, p]) => now[i] === p), "the rows drawn are the entries at their index");
  } finally {
    await closePage(s);
  }
});

// At the moment the last part of the text arrives: how many entries the page showed, the first
// one drawn, and (to stand for a user who scrolled meanwhile) the scroll position set then.
async function openWatchingTheLastPart(page, folder) {
  await page.evaluate(() => {
    const end = window.__textEnd;
    window.__atEnd = null;
    window.__textEnd = function (name) {
      if (name === "directory_listing" && !window.__atEnd) {
        const first = document.querySelector(".file-item .file-name");
        window.__atEnd = { shown: __oskeliTest.entryCount(), first: first && first.textContent, selected: __oskeliTest.selectedFilePath };
        document.getElementById("file-list").scrollTop = 360;
      }
      return end.apply(this, arguments);
    };
  });
  await go(page, folder);
  return page.evaluate(() => window.__atEnd);
}

test("large listing: a folder opened afresh shows its first part before the rest arrives", async () => {
  const root = makeLargeFolder();
  const s = await openApp();
  try {
    const { page } = s;
    const atEnd = await openWatchingTheLastPart(page, winPath(root));
    const names = await page.evaluate(() => lastEntries.map((e) => e.name));
    assert.strictEqual(names.length, COUNT);
    assert.ok(atEnd.shown > 0 && atEnd.shown < COUNT, "entries of the first part shown: " + atEnd.shown);
    assert.strictEqual(atEnd.first, names[0]);
    // The whole listing took their place as a re-list does: every entry, the scroll kept.
    assert.strictEqual(await page.textContent("#sb-items"), COUNT + " items");
    assert.strictEqual(await page.evaluate(() => document.getElementById("file-list").scrollTop), 360);

    // Listed again with an entry selected far past the first part: nothing is drawn from a part,
    // so the selection stays.
    const far = await page.evaluate(() => __oskeliTest.pathAtIndex(7000));
    await page.evaluate((p) => { __oskeliTest.selectedFilePath = p; }, far);
    await page.evaluate(() => { window.__atEnd = null; __oskeliTest.listCurrent(__oskeliTest.currentPath); });
    await page.waitForFunction(() => window.__atEnd !== null);
    await settle(page);
    assert.strictEqual((await page.evaluate(() => window.__atEnd)).shown, COUNT, "the listing shown stayed whole");
    assert.strictEqual(await page.evaluate(() => __oskeliTest.selectedFilePath), far);
  } finally {
    await closePage(s);
  }
});

test("text in parts: joined for the signal in order; a text missing parts is not delivered", async () => {
  const s = await openApp();
  try {
    const got = await s.page.evaluate(() => {
      const texts = [];
      backend.dl_directory_listing.connect((t) => texts.push(t));
      window.__textPart(41, "[1,");
      window.__textPart(42, "[\"other\",");
      window.__textPart(41, "2,");
      window.__textEnd("dl_directory_listing", 41, 3, "3]");
      window.__textEnd("dl_directory_listing", 42, 3, "\"x\"]");  // one part never came
      window.__textEnd("dl_directory_listing", 43, 1, "[]");
      return texts;
    });
    assert.deepStrictEqual(got, ["[1,2,3]", "[]"]);
  } finally {
    await closePage(s);
  }
});

test("large listing: a text that is no JSON, in its first entry or far into it, shows an empty folder", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    const sample = (name) => ({ name, path: "C:\\Users\\someone\\Documents\\" + name, is_dir: false, size: 1, mtime: 1700000000, hidden: false });
    const good = JSON.stringify(Array.from({ length: COUNT }, (_, i) => sample("n" + i)));
    const cases = [
      ["the first entry", good.replace('"n0"', "n0")],
      ["an entry far in", good.replace('"size":1,"mtime":1700000000,"hidden":false},{"name":"n2900"', '"size":1,"mtime":,"hidden":false},{"name":"n2900"')],
      ["trailing text", good.slice(0, -1) + ',{"name":"x"},5}]'],
    ];
    for (const [what, text] of cases) {
      assert.notStrictEqual(text, good, what);
      assert.ok(text.length > 300000, what);
      await page.evaluate((t) => window.__emit("directory_listing", t), good);
      assert.strictEqual(await page.textContent("#sb-items"), COUNT + " items", what);
      await page.evaluate((t) => window.__emit("directory_listing", t), text);
      await page.waitForFunction(() => document.getElementById("sb-items").textContent === "0 items", null, { timeout: 10000 });
      assert.deepStrictEqual(await page.evaluate(() => [lastEntries.length, document.querySelectorAll(".file-item").length]), [0, 0], what);
    }
  } finally {
    await closePage(s);
  }
});

test("large listing in parts: read in its parts wherever they are cut, the handlers get the text as sent", async () => {
  const s = await openApp();
  try {
    const { page } = s;
    const results = await page.evaluate((count) => {
      const sample = (name) => ({ name, path: "C:\\Users\\someone\\Documents\\" + name, is_dir: false, size: 1, mtime: 1700000000, hidden: false });
      const names = Array.from({ length: count }, (_, i) => (i % 500 === 7 ? "ünïcødé ✓ " : "n") + i);
      const whole = JSON.stringify(names.map(sample));
      const gap = whole.indexOf('},{"name":"n3000"');
      const entry = whole.indexOf('"n5000"');
      // Where the text is cut into parts: through the gap between two entries at each of its
      // characters, at an entry's first character, inside a name, and next to the closing bracket.
      const cases = [];
      for (let d = 0; d <= 10; d++) cases.push(["gap +" + d, [gap + d, entry + 3]]);
      cases.push(["entry start", [gap + 2, whole.length - 1]]);
      cases.push(["last two characters", [whole.length - 2]]);
      cases.push(["many parts", Array.from({ length: 40 }, (_, k) => Math.floor(((k + 1) * whole.length) / 41))]);
      let got = null;
      backend.directory_listing.connect((t) => { got = t; });
      return cases.map(([what, cuts], k) => {
        const parts = [];
        let from = 0;
        for (const cut of cuts) { parts.push(whole.slice(from, cut)); from = cut; }
        parts.push(whole.slice(from));
        const id = 9000 + k;
        for (const part of parts.slice(0, -1)) window.__textPart(id, part);
        window.__textEnd("directory_listing", id, parts.length, parts[parts.length - 1]);
        const staged = __oskeliTest.shownListing instanceof __oskeliTest.StagedListing;
        const same = JSON.stringify(lastEntries) === whole;
        return [what, staged, same, got === whole];
      });
    }, COUNT);
    for (const [what, staged, same, delivered] of results) {
      assert.deepStrictEqual([staged, same, delivered], [true, true, true], what);
    }
  } finally {
    await closePage(s);
  }
});

// A large listing's entries as the host writes them; `shape(entry, i)` alters entry i.
function largeText(shape = (e) => e) {
  const folder = "C:\\Users\\someone\\Documents\\";
  return JSON.stringify(Array.from({ length: COUNT }, (_, i) => {
    const name = (i === 6100 ? "quince " : i === 7300 ? "Quarry " : i % 9 === 0 ? "dir " : "n") + i + (i % 9 === 0 ? "" : ".txt");
    return shape({ name, path: folder + name, is_dir: i % 9 === 0, size: i % 9 === 0 ? 4096 : i * 7 + 1, mtime: 1700000000 + i, hidden: i % 13 === 0 }, i);
  }));
}

test("large listing kept by column: entries, look-ups by path and every path as parsed", async () => {
  const elsewhere = (e) => Object.assign(e, { path: "D:\\elsewhere\\" + e.name });
  // [what, entry shape, indices to look up]: the store keeps a path of its own only where it
  // is not the folder's path followed by the name, and an entry of another form as it came.
  const cases = [
    ["every path in the folder", (e) => e, [0, 1, 4000, COUNT - 1]],
    ["one path elsewhere", (e, i) => (i === 3000 ? elsewhere(e) : e), [2999, 3000, 3001]],
    ["the first path not ending in its name", (e, i) => (i === 0 ? Object.assign(e, { path: "C:\\other\\x" }) : e), [0, 1, 5000]],
    ["most paths elsewhere", (e, i) => (i % 5 ? elsewhere(e) : e), [0, 1, 5, 3001, COUNT - 1]],
    ["a field of another type", (e, i) => (i === 10 ? Object.assign(e, { size: "12", hidden: 1 }) : i === 11 ? { name: e.name, path: e.path } : e), [10, 11, 12]],
    ["a path twice", (e, i) => (i === 2002 ? Object.assign(e, { path: "C:\\Users\\someone\\Documents\\n2001.txt" }) : e), [2001, 2002]],
    ["unfinished downloads", (e, i) => (i % 100 === 7 ? Object.assign(e, { partial: true }) : i === 8 ? Object.assign(e, { partial: false }) : e), [7, 8, 107, 108]],
  ];
  const s = await openApp();
  try {
    const { page } = s;
    for (const [what, shape, indices] of cases) {
      const text = largeText(shape);
      const parsed = JSON.parse(text);
      const got = await page.evaluate(async ([t, indices]) => {
        window.__emit("directory_listing", t);
        const staged = __oskeliTest.shownListing instanceof __oskeliTest.StagedListing;
        const early = indices.map((i) => __oskeliTest.entryAtIndex(i));
        await new Promise(function wait(resolve) { if (__oskeliTest.listingParsed()) resolve(); else setTimeout(wait, 10, resolve); });
        const first = __oskeliTest.entryAtIndex(0);
        return {
          staged, early, kind: __oskeliTest.shownListing.constructor.name, same: JSON.stringify(lastEntries) === t,
          at: indices.map((i) => [__oskeliTest.entryAtIndex(i), __oskeliTest.pathAtIndex(i), __oskeliTest.nameAtIndex(i), __oskeliTest.indexOfPath(__oskeliTest.entryAtIndex(i).path)]),
          // A path made of the folder and the name of an entry that lies elsewhere names nothing.
          madeUp: indices.map((i) => __oskeliTest.indexOfPath(first.path.slice(0, first.path.lastIndexOf("\\") + 1) + __oskeliTest.entryAtIndex(i).name)),
          missing: __oskeliTest.indexOfPath("C:\\Users\\someone\\Documents\\no such name"),
        };
      }, [text, indices]);
      assert.strictEqual(got.staged, true, what);
      assert.strictEqual(got.kind, "EntryStore", what);
      assert.ok(got.same, what + ": every entry as parsed");
      assert.deepStrictEqual(got.early, indices.map((i) => parsed[i]), what + ": drawn before the slices reached them");
      assert.deepStrictEqual(got.at, indices.map((i) => [parsed[i], parsed[i].path, parsed[i].name, parsed.findIndex((e) => e.path === parsed[i].path)]), what);
      const folder = parsed[0].path.slice(0, parsed[0].path.lastIndexOf("\\") + 1);
      assert.deepStrictEqual(got.madeUp, indices.map((i) => parsed.findIndex((e) => e.path === folder + parsed[i].name)), what + ": made-up paths");
      assert.strictEqual(got.missing, -1, what);
    }
  } finally {
    await closePage(s);
  }
});

test("large listing: selection, ranges, type-ahead and a re-list give what the same entries as an array give", async () => {
  const texts = [
    ["every path in the folder", largeText()],
    ["one path elsewhere", largeText((e, i) => (i === 3000 ? Object.assign(e, { path: "D:\\elsewhere\\" + e.name }) : e))],
  ];
  const s = await openApp();
  try {
    const { page } = s;
    // The same actions on the listing shown, read back after each; with `how`, on the text shown
    // first as an array or just emitted (and so still being parsed).
    const run = (t, how) => page.evaluate(([t, how]) => {
      if (how) window.__emit("directory_listing", t);
      if (how === "array") __oskeliTest.renderEntries(lastEntries);
      const sb = () => [document.getElementById("sb-sel").textContent, __oskeliTest.selectMode ? __oskeliTest.selectedFileBytes() : __oskeliTest.bytesAtPath(__oskeliTest.selectedFilePath)];
      const out = [[how, Array.isArray(__oskeliTest.shownListing), __oskeliTest.shownListing instanceof __oskeliTest.StagedListing && !__oskeliTest.shownListing.done]];
      __oskeliTest.exitSelectMode();
      __oskeliTest.clearSelection();
      __oskeliTest.selectAllShown();
      out.push(["all", __oskeliTest.selectedFiles.length, __oskeliTest.selectedFiles[0], __oskeliTest.selectedFiles[__oskeliTest.selectedFiles.length - 1], sb()]);
      __oskeliTest.itemClick({ ctrlKey: true }, __oskeliTest.entryAtIndex(9), 9);
      __oskeliTest.itemClick({ ctrlKey: true }, __oskeliTest.entryAtIndex(10), 10);
      out.push(["all but two", __oskeliTest.selectedFiles.length, __oskeliTest.inSelectSet(__oskeliTest.entryAtIndex(10).path), sb()]);
      __oskeliTest.exitSelectMode();
      __oskeliTest.itemClick({}, __oskeliTest.entryAtIndex(2990), 2990);
      out.push(["one", __oskeliTest.selectedFilePath, sb()]);
      __oskeliTest.itemClick({ shiftKey: true }, __oskeliTest.entryAtIndex(3010), 3010);
      out.push(["range", __oskeliTest.selectedFiles.slice(), sb()]);
      __oskeliTest.itemClick({ ctrlKey: true }, __oskeliTest.entryAtIndex(3000), 3000);
      out.push(["range less one", __oskeliTest.selectedFiles.length, sb()]);
      const folder = __oskeliTest.entryAtIndex(0).path.slice(0, __oskeliTest.entryAtIndex(0).path.lastIndexOf("\\") + 1);
      out.push(["shown only", __oskeliTest.shownOnly([__oskeliTest.entryAtIndex(3001).path, folder + __oskeliTest.entryAtIndex(3000).name, "C:\\nowhere", __oskeliTest.entryAtIndex(2995).path])]);
      // A live re-list of the same entries: the anchor stays on its entry, the set is kept.
      __oskeliTest.fv.keepScroll = true;
      __oskeliTest.renderEntries(__oskeliTest.shownListing);
      __oskeliTest.itemClick({ shiftKey: true }, __oskeliTest.entryAtIndex(2980), 2980);
      out.push(["range after re-list", __oskeliTest.selectedFiles.length, __oskeliTest.selectedFiles[0], sb()]);
      __oskeliTest.exitSelectMode();
      __oskeliTest.typeAhead.text = "";
      __oskeliTest.typeAhead.at = 0;
      __oskeliTest.typeToSelect("q");
      const firstQ = __oskeliTest.selectedFilePath;
      __oskeliTest.typeAhead.at = 0;
      __oskeliTest.typeToSelect("q");
      out.push(["type-ahead", firstQ, __oskeliTest.selectedFilePath, sb()]);
      __oskeliTest.exitSelectMode();
      __oskeliTest.clearSelection();
      return out;
    }, [t, how]);
    for (const [what, text] of texts) {
      const [head, ...asArray] = await run(text, "array");
      assert.deepStrictEqual(head, ["array", true, false], what);
      const parsed = JSON.parse(text);
      const bytes = (from, to) => parsed.slice(from, to).reduce((sum, e) => sum + (e.is_dir ? 0 : e.size), 0);
      assert.strictEqual(asArray[0][1], COUNT, what);
      assert.deepStrictEqual([asArray[0][4][1], asArray[1][3][1], asArray[2][2][1]], [bytes(0, COUNT), bytes(0, COUNT) - bytes(10, 11), bytes(2990, 2991)], what);
      assert.deepStrictEqual([asArray[3][1].length, asArray[3][2][1], asArray[4][2][1]], [21, bytes(2990, 3011), bytes(2990, 3011) - bytes(3000, 3001)], what);
      assert.match(asArray[2][2][0], /^1 selected \(/, what);
      assert.deepStrictEqual(asArray[7].slice(1, 3).map((p) => p.slice(p.lastIndexOf("\\") + 1)), ["quince 6100.txt", "Quarry 7300.txt"], what);
      const [whileParsed, ...staged] = await run(text, "staged");
      assert.deepStrictEqual(whileParsed, ["staged", false, true], what);
      assert.deepStrictEqual(staged, asArray, what + ": while being parsed");
      await page.evaluate((t) => window.__emit("directory_listing", t), text);
      await page.waitForFunction(() => __oskeliTest.shownListing instanceof __oskeliTest.EntryStore, null, { timeout: 10000 });
      const [, ...columns] = await run(text, null);
      assert.deepStrictEqual(columns, asArray, what + ": parsed into columns");
    }
  } finally {
    await closePage(s);
  }
});
