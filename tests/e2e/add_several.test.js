// "Add several…" in the downloads view: links pasted one a line or written as patterns are
// previewed by name and added together, each a queued job, into one folder.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, openApp, fileHolds } = require("./support/page");
const { startRangeServer } = require("./support/range_server");

test.after(closeBrowser);

test("patterns stand for every number or letter of their range", async () => {
  const s = await openApp();
  try {
    const cases = [
      ["http://h/file[1-3].zip", ["http://h/file1.zip", "http://h/file2.zip", "http://h/file3.zip"]],
      ["http://h/p[08-11].jpg", ["http://h/p08.jpg", "http://h/p09.jpg", "http://h/p10.jpg", "http://h/p11.jpg"]],
      ["http://h/[a-c]", ["http://h/a", "http://h/b", "http://h/c"]],
      ["http://h/[3-1]", ["http://h/3", "http://h/2", "http://h/1"]],
      ["http://h/[a-b][1-2]", ["http://h/a1", "http://h/a2", "http://h/b1", "http://h/b2"]],
      ["http://h/[a-Z]x[1-2]", ["http://h/[a-Z]x1", "http://h/[a-Z]x2"]],
      ["http://h/[x]", ["http://h/[x]"]],
    ];
    for (const [pattern, want] of cases)
      assert.deepStrictEqual(await s.page.evaluate((p) => __oskeliTest.expandLinkPattern(p), pattern), want, pattern);
    assert.strictEqual(await s.page.evaluate(() => __oskeliTest.severalLinks("http://h/[0-99999]").length), 5000, "at most 5000 at once");
    assert.deepStrictEqual(await s.page.evaluate(() => __oskeliTest.severalLinks(" http://h/a \n\nnot a link\nhttp://h/a\nftp://h/b\nhttps://h/[1-2]")),
      ["http://h/a", "https://h/1", "https://h/2"]);
  } finally {
    await closePage(s);
  }
});

test("the links are previewed and all added into one folder", async () => {
  const payload = crypto.randomBytes(256 * 1024);
  const server = await startRangeServer(payload);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const folder = makeTempDir("oskeli-several-");
  const s = await openApp();
  try {
    const { page } = s;
    await page.click("#downloads-btn");
    await page.click('#file-list .dl-tb-btn[data-act="add-several"]');
    await page.waitForFunction(() => document.getElementById("add-several-overlay").style.display === "flex");
    await page.fill("#several-links", `${base}part[1-3].bin\n${base}extra-[a-b].bin\n${base}part2.bin`);
    assert.strictEqual(await page.textContent("#several-count"), "5 links");
    assert.deepStrictEqual(await page.$$eval("#several-preview .several-name", (els) => els.map((e) => e.textContent)),
      ["part1.bin", "part2.bin", "part3.bin", "extra-a.bin", "extra-b.bin"]);
    await page.fill("#several-folder", winPath(folder));
    await page.click("#several-start");
    await page.waitForFunction(() => document.getElementById("add-several-overlay").style.display !== "flex");
    for (const name of ["part1.bin", "part2.bin", "part3.bin", "extra-a.bin", "extra-b.bin"]) {
      const file = path.join(folder, name);
      for (const end = Date.now() + 30000; !fileHolds(file, payload);) {
        if (Date.now() > end) throw new Error(name + " never downloaded");
        await new Promise((r) => setImmediate(r));
      }
    }
    await page.waitForFunction(() => document.querySelectorAll("#file-list .dl-row").length === 5);
  } finally {
    await closePage(s);
    server.close();
  }
});
