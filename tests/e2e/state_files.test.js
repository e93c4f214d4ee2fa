"use strict";
// The program's own files in the profile folder, and special files handed to it: start-up never
// waits on a pipe, leftovers of interrupted saves are cleared, and a zip job refuses a pipe.
const test = require("node:test");
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, openApp, toasts } = require("./support/page");

test.after(closeBrowser);

test("start-up: a pipe and a device as state files give defaults; stale save leftovers go", async () => {
  const home = makeTempDir("oskeli-home-");
  execFileSync("mkfifo", [path.join(home, ".oskelifile_explorer_config.json")]);
  fs.symlinkSync("/dev/zero", path.join(home, ".oskelifile_downloads.json"));
  execFileSync("mkfifo", [path.join(home, ".oskelifile_frequent.json")]);
  const stale = path.join(home, ".oskelifile_explorer_config.json.oskeli-tmp-12345");
  const fresh = path.join(home, ".oskelifile_frequent.json.oskeli-tmp-678");
  fs.writeFileSync(stale, "{\"theme\": ");
  fs.writeFileSync(fresh, "{\"C:\\\\a\": ");
  const twoMinutesAgo = new Date(Date.now() - 120000);
  fs.utimesSync(stale, twoMinutesAgo, twoMinutesAgo);

  const s = await openApp({ home });
  try {
    const { page } = s;
    const cfg = JSON.parse(await page.evaluate(() => backend.get_config()));
    assert.strictEqual(cfg.theme, "oskeli");
    assert.strictEqual(await page.evaluate(() => backend.get_quick_access()), "[]");
    assert.strictEqual(fs.existsSync(stale), false);
    assert.strictEqual(fs.existsSync(fresh), true);  // may belong to a save still running elsewhere
  } finally {
    await closePage(s);
  }
});

test("archives: compressing a pipe toasts the failure and leaves no archive", async () => {
  const root = makeTempDir("oskeli-fx-");
  const pipe = path.join(root, "pipe");
  execFileSync("mkfifo", [pipe]);
  const s = await openApp();
  try {
    const { page } = s;
    const done = page.evaluate(() => new Promise((resolve) => {
      const before = window.__emit;
      window.__emit = (name, ...args) => {
        if (name === "archive_done") resolve(args);
        return before(name, ...args);
      };
    }));
    await page.evaluate((p) => backend.compress_to_zip(JSON.stringify([p]), ""), winPath(pipe));
    assert.deepStrictEqual(await done, [false, winPath(path.join(root, "pipe.zip"))]);
    const want = "Compress failed: " + winPath(pipe) + ": not a file or folder";
    await page.waitForFunction((t) => [...document.querySelectorAll("#toast-container .toast")].some((e) => e.textContent === t), want);
    assert.ok((await toasts(page)).includes(want));
    assert.strictEqual(fs.existsSync(path.join(root, "pipe.zip")), false);
  } finally {
    await closePage(s);
  }
});
