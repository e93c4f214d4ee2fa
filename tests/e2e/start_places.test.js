"use strict";
// Where the program opens, the sidebar's Home, and the Frequent File banner's setting.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, toasts } = require("./support/page");

test.after(closeBrowser);

const shown = (page) => page.evaluate(() => __oskeliTest.currentPath);

async function chooseStart(page, label) {
  await page.click("#settings-btn");
  await page.click("#set-start-btn");
  await page.click(`#set-start-menu .dd-row:text-is("${label}")`);
  assert.strictEqual(await page.textContent("#set-start-btn"), label + " ▾");
  await page.click("[data-close='settings']");
  await settle(page);
}

test("Home heads the sidebar; the program opens at the first drive, Home or the last folder shown, as set", async () => {
  const home = makeTempDir("oskeli-home-");
  const work = makeTree({ "deep/": { "er/": {} } });
  const H = winPath(home), W = winPath(path.join(work, "deep", "er"));
  let s = await openApp({ home });
  try {
    const { page } = s;
    assert.strictEqual(await shown(page), "C:\\", "the first drive, as before");
    assert.strictEqual(await page.$eval("#sidebar .sidebar-item", (el) => el.id), "home-item");
    await page.click("#home-item");
    await settle(page);
    assert.strictEqual(await shown(page), H);
    assert.deepStrictEqual(await page.$$eval("#sidebar .sidebar-item.active", (els) => els.map((e) => e.id)), ["home-item"]);
    await chooseStart(page, "Last folder shown");
    await go(page, winPath(work));
    await go(page, W);
  } finally {
    await closePage(s);
  }
  // [what this start shows, what is set then]
  for (const [want, choose] of [[W, "Home"], [H, "Last folder shown"], ["gone", "First drive"], ["C:\\", null]]) {
    s = await openApp({ home });
    try {
      const { page } = s;
      await settle(page);
      assert.strictEqual(await shown(page), want === "gone" ? "C:\\" : want, String(choose));
      if (choose) await chooseStart(page, choose);
      if (choose === "Last folder shown") {
        // The folder shown last is gone by the next start: the first drive opens.
        await go(page, winPath(work));
        fs.rmSync(work, { recursive: true });
      }
    } finally {
      await closePage(s);
    }
  }
});

test("the Frequent File banner can be turned off and back on, and forgets files that are gone", async () => {
  const home = makeTempDir("oskeli-home-");
  const root = makeTree({ "kept.txt": "k" });
  const kept = winPath(path.join(root, "kept.txt")), gone = winPath(path.join(root, "gone.txt"));
  fs.writeFileSync(path.join(home, ".oskelifile_frequent.json"), JSON.stringify({ [gone]: 9, [kept]: 2 }));
  let s = await openApp({ home });
  try {
    const { page } = s;
    await page.waitForFunction((p) => document.getElementById("hero-path").textContent === p, kept, { timeout: 10000 });
    assert.deepStrictEqual(JSON.parse(fs.readFileSync(path.join(home, ".oskelifile_frequent.json"), "utf8")), { [kept]: 2 });

    // The file goes while the banner offers it: a click says so and the banner reads its title again.
    fs.rmSync(path.join(root, "kept.txt"));
    await page.click("#hero");
    await page.waitForFunction(() => document.getElementById("hero-path").textContent === "", null, { timeout: 10000 });
    assert.strictEqual(await page.textContent("#hero-title"), "Frequent File");
    assert.deepStrictEqual(await toasts(page), ["File not found"]);

    await page.click("#settings-btn");
    assert.strictEqual(await page.isChecked("#set-frequent-check"), true);
    await page.click("#set-frequent-check-label");
    await page.click("[data-close='settings']");
    assert.strictEqual(await page.isVisible("#hero"), false);
    await settle(page);
  } finally {
    await closePage(s);
  }
  s = await openApp({ home });
  try {
    const { page } = s;
    assert.strictEqual(await page.isVisible("#hero"), false, "kept across starts");
    // The file list takes the banner's height.
    const list = await page.$eval(".main-content", (el) => el.getBoundingClientRect().top);
    const header = await page.$eval("header.topbar", (el) => el.getBoundingClientRect().bottom);
    assert.ok(list - header < 20, `${list} ${header}`);
    await page.click("#settings-btn");
    await page.click("#set-frequent-check-label");
    await page.click("[data-close='settings']");
    assert.strictEqual(await page.isVisible("#hero"), true);
  } finally {
    await closePage(s);
  }
});
