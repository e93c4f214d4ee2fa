"use strict";
// The search's scope: "Everywhere" answers from the name index of the home folder as the user
// types, "This folder" walks as before, and "Contents" finds text inside the files below the
// folder shown, with the line it was found in.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, openApp, go } = require("./support/page");
const { until } = require("./support/until");

test.after(closeBrowser);

const drawnPaths = (page) =>
  page.$$eval("#file-list [data-path]", (els) => els.map((e) => e.getAttribute("data-path")));

async function waitDrawn(page, want) {
  const sorted = want.slice().sort();
  await page.waitForFunction((w) => {
    const got = Array.from(document.querySelectorAll("#file-list [data-path]")).map((e) => e.getAttribute("data-path")).sort();
    return __oskeliTest.searchMode && JSON.stringify(got) === JSON.stringify(w);
  }, sorted, { timeout: 15000 });
}

// A home folder with the fixture in it: the index covers the home folder.
async function openAt(tree) {
  const home = makeTempDir("oskeli-home-");
  makeTree(tree, home);
  const s = await openApp({ home });
  return { s, home, H: winPath(home) };
}

test("Everywhere finds names in every folder of the home folder as the user types, with filters; This folder walks", async () => {
  const { s, H } = await openAt({
    "Projects/": { "alpha/": { "Quarterly-Report.pdf": "x", "report-draft.txt": "x" } },
    "Music/": { "report-song.mp3": "x", "tune.mp3": "x" },
    ".hidden-report.txt": "x",
  });
  try {
    const { page } = s;
    await go(page, H + "\\Music");
    // The choices show once the search box is in use.
    assert.strictEqual(await page.isVisible("#search-scope"), false);
    await page.click("#search-box");
    await page.selectOption("#search-scope", "everywhere");
    await page.click("#search-box");
    await page.keyboard.type("report");
    await waitDrawn(page, [H + "\\Projects\\alpha\\Quarterly-Report.pdf", H + "\\Projects\\alpha\\report-draft.txt",
      H + "\\Music\\report-song.mp3"]);
    assert.match(await page.textContent("#breadcrumb"), /^Search results in Everywhere/);
    assert.strictEqual(await page.textContent("#sb-items"), "3 results");
    // Each hit says which folder holds it.
    const locs = await page.$$eval("#file-list .file-loc", (els) => els.map((e) => e.getAttribute("title")).sort());
    assert.deepStrictEqual(locs, [H + "\\Music", H + "\\Projects\\alpha", H + "\\Projects\\alpha"].sort());

    await page.fill("#search-box", "report ext:pdf");
    await waitDrawn(page, [H + "\\Projects\\alpha\\Quarterly-Report.pdf"]);
    await page.fill("#search-box", "folder:alp");
    await waitDrawn(page, [H + "\\Projects\\alpha"]);
    await page.fill("#search-box", "*.mp3");
    await waitDrawn(page, [H + "\\Music\\report-song.mp3", H + "\\Music\\tune.mp3"]);

    // "This folder": the walk below the folder shown, as before.
    await page.fill("#search-box", "report");
    await page.selectOption("#search-scope", "folder");
    await waitDrawn(page, [H + "\\Music\\report-song.mp3"]);
    assert.match(await page.textContent("#breadcrumb"), new RegExp("Search results in " + (H + "\\Music").replace(/\\/g, "\\\\")));

    // A folder hit opens like a folder of a listing: the search ends and it is shown.
    await page.selectOption("#search-scope", "everywhere");
    await page.fill("#search-box", "alpha");
    await waitDrawn(page, [H + "\\Projects\\alpha"]);
    await page.dblclick(`#file-list [data-path="${(H + "\\Projects\\alpha").replace(/\\/g, "\\\\")}"]`);
    await page.waitForFunction((p) => !__oskeliTest.searchMode && __oskeliTest.currentPath === p, H + "\\Projects\\alpha");
    assert.strictEqual(await page.inputValue("#search-box"), "");
  } finally {
    await closePage(s);
  }
});

test("a file made in the folder shown is found Everywhere without waiting for a rescan", async () => {
  const { s, home, H } = await openAt({ "Inbox/": { "old.txt": "x" } });
  try {
    const { page } = s;
    await go(page, H + "\\Inbox");
    await page.click("#search-box");
    await page.selectOption("#search-scope", "everywhere");
    await page.fill("#search-box", "old.txt");
    await waitDrawn(page, [H + "\\Inbox\\old.txt"]);
    fs.writeFileSync(path.join(home, "Inbox", "fresh-arrival.txt"), "x");
    // Typed again until the live change reached the index (within a second or so); once a later
    // call has come back, the index's answer to the typing has been drawn.
    await until(async () => {
      await page.fill("#search-box", "fresh-arrival");
      await page.evaluate(() => backend.get_version());
      return (await drawnPaths(page)).includes(H + "\\Inbox\\fresh-arrival.txt");
    }, "the new file found", 10000);
  } finally {
    await closePage(s);
  }
});

test("Contents finds text inside the files below the folder, shows the line, and skips binary files", async () => {
  const { s, H } = await openAt({
    "code/": {
      "main.c": "int main(void) {\n  return find_the_Needle();\n}\n",
      "lib/": { "notes.md": "nothing\nthe NEEDLE is here\n" },
      "blob.bin": Buffer.from("needle\0\0binary"),
      "plain.txt": "no match here",
      "pack.zip": "needle",
    },
  });
  try {
    const { page } = s;
    await go(page, H + "\\code");
    await page.click("#search-box");
    await page.click("#search-contents");
    assert.strictEqual(await page.getAttribute("#search-contents", "aria-pressed"), "true");
    await page.fill("#search-box", "needle");
    await waitDrawn(page, [H + "\\code\\main.c", H + "\\code\\lib\\notes.md"]);
    await page.waitForFunction(() => __oskeliTest.searchCut === "");
    const lines = await page.$$eval("#file-list .hit-line", (els) => els.map((e) => e.getAttribute("title")).sort());
    assert.deepStrictEqual(lines, ["  return find_the_Needle();", "the NEEDLE is here"]);
    assert.strictEqual(await page.textContent("#sb-items"), "2 results");

    // A new query replaces the results of the one before.
    await page.fill("#search-box", "nothing");
    await waitDrawn(page, [H + "\\code\\lib\\notes.md"]);
    // Turning Contents off searches names again.
    await page.click("#search-contents");
    await page.fill("#search-box", "plain");
    await waitDrawn(page, [H + "\\code\\plain.txt"]);
  } finally {
    await closePage(s);
  }
});

test("folders left out in the settings leave the index, and the choice of drives is kept", async () => {
  const { s, home, H } = await openAt({ "Private/": { "secret-plan.txt": "x" }, "Open/": { "secret-open.txt": "x" } });
  try {
    const { page } = s;
    await go(page, H + "\\Open");
    await page.click("#search-box");
    await page.selectOption("#search-scope", "everywhere");
    await page.fill("#search-box", "secret");
    await waitDrawn(page, [H + "\\Private\\secret-plan.txt", H + "\\Open\\secret-open.txt"]);

    await page.click("#settings-btn");
    await page.waitForFunction(() => document.getElementById("set-index-drives").checked);
    await page.click("#set-index-drives-label");
    await page.fill("#set-index-excluded", H + "\\Private");
    await page.click("#settings-title");  // leaving the field saves it
    await page.keyboard.press("Escape");
    const config = path.join(home, ".oskelifile_explorer_config.json");
    await until(() => {
      try {
        const c = JSON.parse(fs.readFileSync(config, "utf8"));
        return c.index_other_drives === false && JSON.stringify(c.index_excluded) === JSON.stringify([H + "\\Private"]);
      } catch (e) { return false; }
    }, "the index settings saved");
    // The rescan the change starts drops the folder left out.
    await until(async () => {
      await page.fill("#search-box", "");
      await page.click("#search-box");
      await page.fill("#search-box", "secret");
      await page.evaluate(() => backend.get_version());
      const got = await drawnPaths(page);
      return got.length === 1 && got[0] === H + "\\Open\\secret-open.txt";
    }, "the folder left out gone from the results", 15000);
  } finally {
    await closePage(s);
  }
});
