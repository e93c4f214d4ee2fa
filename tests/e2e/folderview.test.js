"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, PNG, openApp, go, settle } = require("./support/page");

test.after(closeBrowser);

test("details view: columns, sort marker and direction across clicks, saved sort", async () => {
  const root = makeTree({ "big.bin": Buffer.alloc(3000), "small.bin": Buffer.alloc(10), "mid.bin": Buffer.alloc(500), "dir/": {} });
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    await page.click("#more-btn");
    await page.click("#view-details-opt");
    await settle(page);
    assert.strictEqual(await page.getAttribute("#file-list", "class"), "details");
    const header = () => page.$$eval("#file-list .details-header .dcol", (els) => els.map((e) => e.textContent));
    const names = () => page.$$eval("#file-list .details-row .dn", (els) => els.map((e) => e.textContent));
    assert.deepStrictEqual(await header(), ["Name", "Date modified ▼", "Type", "Size"]);
    await page.click("#more-btn");
    const steps = [
      // [column clicked, header after, names in order]
      ["Name", ["Name ▲", "Date modified", "Type", "Size"], ["dir", "big.bin", "mid.bin", "small.bin"]],
      ["Size", ["Name", "Date modified", "Type", "Size ▲"], ["dir", "small.bin", "mid.bin", "big.bin"]],
      ["Size", ["Name", "Date modified", "Type", "Size ▼"], ["dir", "big.bin", "mid.bin", "small.bin"]],
      ["Size", ["Name", "Date modified", "Type", "Size ▲"], ["dir", "small.bin", "mid.bin", "big.bin"]],
    ];
    for (const [col, wantHeader, wantNames] of steps) {
      await page.click(`#file-list .dcol:text-matches("^${col}")`);
      await settle(page);
      assert.deepStrictEqual(await header(), wantHeader, col);
      assert.deepStrictEqual(await names(), wantNames, col);
    }
    const row = await page.$$eval("#file-list .details-row", (rows) => rows.slice(0, 2).map(
      (r) => Array.from(r.children).map((c) => c.textContent)));
    assert.deepStrictEqual(row[0].slice(2), ["Folder", ""]);
    assert.match(row[0][1], /^\d{4}\/\d\d\/\d\d \d\d:\d\d$/);
    assert.deepStrictEqual(row[1].slice(2), ["BIN File", "10 B"]);
    const cfg = JSON.parse(await page.evaluate(() => backend.get_config()));
    assert.deepStrictEqual([cfg.sort_field, cfg.sort_direction, cfg.view_mode], ["size", "asc", "details"]);
    // A view_mode_changed with anything but "details" selects icons.
    await page.evaluate(() => window.__emit("view_mode_changed", "tiles"));
    assert.strictEqual(await page.getAttribute("#file-list", "class"), "");
    assert.strictEqual(await page.$$eval("#file-list .file-item", (els) => els.length), 4);
  } finally {
    await closePage(s);
  }
});

test("hide extensions and limit name", async () => {
  const files = ["archive.tar.gz", "README", ".gitignore", "abcdefghijklmn", "abcdefghijklmno", "Photos.2024/"];
  const tree = {};
  for (const f of files) tree[f] = f.endsWith("/") ? {} : "x";
  const R = winPath(makeTree(tree));
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    const shown = async () => {
      await settle(page);
      return page.$$eval("#file-list .file-item", (els) => Object.fromEntries(els.map(
        (e) => [e.getAttribute("data-path").split("\\").pop(), e.querySelector(".file-name").textContent])));
    };
    await page.click("#more-btn");
    await page.click("#show-hidden-check-label");
    assert.strictEqual(await page.getAttribute("#show-hidden-check-label", "class"), "check-label checked");
    await page.click("#hide-ext-check-label");
    assert.deepStrictEqual(await shown(), {
      "archive.tar.gz": "archive.tar", README: "README", ".gitignore": "", abcdefghijklmn: "abcdefghijklmn",
      abcdefghijklmno: "abcdefghijklmno", "Photos.2024": "Photos.2024",
    });
    await page.click("#hide-ext-check-label");
    await page.click("#limit-name-check-label");
    assert.deepStrictEqual(await shown(), {
      "archive.tar.gz": "archive.tar.gz", README: "README", ".gitignore": ".gitignore", abcdefghijklmn: "abcdefghijklmn",
      abcdefghijklmno: "abcdefghijklmn..", "Photos.2024": "Photos.2024",
    });
    assert.strictEqual(await page.isVisible("#more-menu"), true, "option clicks leave the menu open");
    const cfg = JSON.parse(await page.evaluate(() => backend.get_config()));
    assert.deepStrictEqual([cfg.hide_extensions, cfg.limit_name, cfg.show_hidden], [false, true, true]);
    await page.click("#statusbar");
    assert.strictEqual(await page.isVisible("#more-menu"), false, "an outside click closes the menu");
  } finally {
    await closePage(s);
  }
});

test("type names and entry icons", async () => {
  const cases = [
    // [name, type name]
    ["photo.JPG", "JPG Image"], ["design.psd", "PSD File"], [".profile", "File"], ["a.zip/", "Folder"],
    ["notes", "File"], ["x.tar", "Archive"], ["y.docx", "Word Document"], ["z.cs", "C# Source"],
    ["clip.mkv", "Matroska Video"], ["tune.m4a", "Audio File"],
  ];
  const tree = {};
  for (const [n] of cases) tree[n] = n.endsWith("/") ? {} : "x";
  const R = winPath(makeTree(tree));
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => { backend.set_show_hidden(true); __oskeliTest.setViewMode("details"); });
    await go(page, R);
    const types = await page.$$eval("#file-list .details-row", (rows) => Object.fromEntries(rows.map(
      (r) => [r.getAttribute("data-path").split("\\").pop(), r.querySelector(".dc-type").textContent])));
    for (const [n, want] of cases) assert.strictEqual(types[n.replace(/\/$/, "")], want, n);
    const icons = await page.evaluate(() => ["a.mp3", "b.webm", "c.pdf", "d.gif"].map(__oskeliTest.fileEmoji));
    assert.deepStrictEqual(icons, ["💿", "🎬", "📄", "🖼️"]);
  } finally {
    await closePage(s);
  }
});

test("thumbnails: pictures load through the host, a failing one is dropped", async () => {
  const R = winPath(makeTree({ "good.png": PNG, "bad.png": "not a picture", "doc.txt": "x" }));
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, R);
    await page.waitForFunction(() => !document.querySelector('#file-list [data-path$="bad.png"] img'));
    await page.waitForFunction(() => {
      const img = document.querySelector('#file-list [data-path$="good.png"] img.file-thumb');
      return img && img.complete && img.naturalWidth === 2;
    });
    // A host that makes thumbnails leaves a picture it cannot decode its type icon; a page that
    // loads the files itself drops the picture and shows neither.
    const hostMade = await page.waitForFunction(() => __oskeliTest.thumbs.host !== undefined && { made: __oskeliTest.thumbs.host })
      .then((h) => h.jsonValue()).then((v) => v.made);
    if (hostMade) await page.waitForFunction(() => __oskeliTest.thumbs.none.size === 1);
    const bad = await page.$eval('#file-list [data-path$="bad.png"]', (e) => Array.from(e.children).map((c) => c.className));
    assert.deepStrictEqual(bad, hostMade ? ["file-icon kind-picture", "file-name"] : ["file-name"]);
    const doc = await page.$eval('#file-list [data-path$="doc.txt"]', (e) => e.querySelector(".file-icon").textContent);
    assert.strictEqual(doc, "📄");
  } finally {
    await closePage(s);
  }
});

test("large folders: only the visible part is drawn, indices and selection survive scrolling", async () => {
  const root = makeTree({});
  const N = 3000;
  for (let i = 0; i < N; i++) fs.writeFileSync(path.join(root, "f" + String(i).padStart(5, "0") + ".txt"), "");
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => backend.set_sort("name", "asc"));
    for (const mode of ["icons", "details"]) {
      await page.evaluate((m) => __oskeliTest.setViewMode(m), mode);
      await go(page, R);
      const sel = mode === "icons" ? ".file-item" : ".details-row";
      const first = await page.$$eval(`#file-list ${sel}`, (els) => els.map((e) => Number(e.dataset.index)));
      assert.ok(first.length > 20 && first.length < 600, `${mode}: ${first.length} drawn`);
      assert.deepStrictEqual(first, first.map((_, i) => i));
      assert.strictEqual(await page.textContent("#sb-items"), N + " items");
      await page.click(`#file-list ${sel}[data-index="3"]`);
      await page.$eval("#file-list", (fl) => { fl.scrollTop = fl.scrollHeight; });
      await page.waitForFunction((sel) => document.querySelector(`#file-list ${sel}[data-index="${2999}"]`), sel);
      const last = await page.$eval(`#file-list ${sel}[data-index="2999"]`, (e) => [e.dataset.path.split("\\").pop(), e.getBoundingClientRect().bottom <= document.getElementById("file-list").getBoundingClientRect().bottom + 1]);
      assert.deepStrictEqual(last, ["f02999.txt", true]);
      assert.strictEqual(await page.$(`#file-list ${sel}[data-index="3"]`), null, "scrolled-away entries are removed");
      await page.$eval("#file-list", (fl) => { fl.scrollTop = 0; });
      await page.waitForSelector(`#file-list ${sel}[data-index="3"].selected`);
      assert.strictEqual(await page.textContent("#sb-sel"), "1 selected");
    }
  } finally {
    await closePage(s);
  }
});
