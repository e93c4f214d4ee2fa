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
      window.__staged = shownListing instanceof StagedListing && !shownListing.done;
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
    assert.strictEqual(await page.evaluate(() => selectedFilePath), parsed[COUNT - 1].path);
    assert.strictEqual(await page.$$eval(".file-item.selected .file-name", (els) => els.map((e) => e.textContent).join()),
      parsed[COUNT - 1].name);

    // Select all counts every entry; the details view draws the same entries by index.
    await page.keyboard.press("Control+a");
    assert.strictEqual(await page.evaluate(() => selectedFiles.length), COUNT);
    await page.keyboard.press("Escape");
    await page.evaluate(() => setViewMode("details"));
    await settle(page);
    const rows = await page.$$eval(".details-row", (els) => els.slice(0, 3).map((e) => [Number(e.dataset.index), e.dataset.path]));
    assert.deepStrictEqual(rows, [0, 1, 2].map((i) => [i, parsed[i].path]));

    // A live re-list keeps the selection and the scroll position.
    await page.click(entry(parsed[1].name));
    await page.evaluate(() => { document.getElementById("file-list").scrollTop = 36 * 1000; });
    const before = await page.evaluate(() => [selectedFilePath, document.getElementById("file-list").scrollTop]);
    fs.writeFileSync(path.join(root, "zz-new.txt"), "new");
    await page.waitForFunction(() => lastEntries.some((e) => e.name === "zz-new.txt"), null, { timeout: 10000 });
    assert.strictEqual(await page.textContent("#sb-items"), COUNT + 1 + " items");
    assert.deepStrictEqual(await page.evaluate(() => [selectedFilePath, document.getElementById("file-list").scrollTop]), before);
    const drawn = await page.$$eval(".details-row", (els) => els.map((e) => [Number(e.dataset.index), e.dataset.path]));
    const now = await page.evaluate(() => lastEntries.map((e) => e.path));
    assert.ok(drawn.length > 0 && drawn.every(([i, p]) => now[i] === p), "the rows drawn are the entries at their index");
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
        const staged = shownListing instanceof StagedListing;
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
