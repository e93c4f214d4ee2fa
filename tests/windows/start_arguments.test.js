// Folders and drives on the command line of the Windows program, as the shell hands them over:
// a name no ANSI code page holds opens whole, and the drive form of the registered command,
// "Z:\" with the quote after the backslash, opens the drive.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("../e2e/support/harness");
const { openApp, makeTree, winPath, entry } = require("../e2e/support/page");

test.after(closeBrowser);

async function opened(page, folder, child) {
  await page.waitForFunction((f) => currentPath === f, folder, { timeout: 20000 })
    .catch(async () => assert.fail(`opened ${await page.evaluate(() => currentPath)}, not ${folder}`));
  await page.waitForSelector(entry(child), { timeout: 20000 });
}

test("a folder named in Cyrillic, CJK and emoji letters opens from the command line", async () => {
  const name = "Документы 文件 😀";
  const root = makeTree({ [name + "/"]: { "inside.txt": "x" } });
  const folder = winPath(path.join(root, name));
  const s = await openApp({ args: [folder] });
  try {
    assert.deepStrictEqual(await s.page.evaluate(() => window._pendingArgs), [folder]);
    await opened(s.page, folder, "inside.txt");
  } finally {
    await closePage(s);
    fs.rmSync(root, { recursive: true, force: true });
  }
});

test('the drive form the shell writes, "Z:\\", opens drive Z:', async () => {
  const s = await openApp({ commandLine: '"Z:\\"' });
  try {
    assert.deepStrictEqual(await s.page.evaluate(() => window._pendingArgs), ["Z:\\"]);
    await opened(s.page, "Z:\\", "usr");
  } finally {
    await closePage(s);
  }
});

test("a quoted folder after the drive form stays an argument of its own", async () => {
  const root = makeTree({ "a b/": { "x.txt": "x" } });
  const folder = winPath(path.join(root, "a b"));
  const s = await openApp({ commandLine: `"Z:\\" "${folder}"` });
  try {
    assert.deepStrictEqual(await s.page.evaluate(() => window._pendingArgs), ["Z:\\", folder]);
  } finally {
    await closePage(s);
    fs.rmSync(root, { recursive: true, force: true });
  }
});
