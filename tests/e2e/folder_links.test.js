"use strict";
// A link to a folder is listed and opened as a folder (in the listing, in search hits and from
// the sidebar), as Windows shows a directory link; a dangling link stays a file.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, chooseMenu } = require("./support/page");

test.after(closeBrowser);

const drawn = (page) => page.$$eval("#file-list [data-path]", (els) => els.map((e) => e.getAttribute("data-path")));
const listingOf = (page, folder) => page.waitForFunction((f) => __oskeliTest.currentPath === f &&
  Array.from(document.querySelectorAll("#file-list [data-path]")).some((e) => e.getAttribute("data-path") === f + "\\inside.txt"), folder);

test("a folder link is listed as a folder and opens as one from the listing, search hits and the sidebar", async () => {
  const root = makeTree({ "real/": { "inside.txt": "x" } });
  fs.symlinkSync(path.join(root, "real"), path.join(root, "link"));
  fs.symlinkSync(path.join(root, "nowhere"), path.join(root, "dangling"));
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    await go(page, R);
    const rowOf = (name) => page.$eval(entry(name), (el) => [el.querySelector(".details-icon") ? el.querySelector(".details-icon").textContent : "",
      el.querySelector(".dc-type") ? el.querySelector(".dc-type").textContent : "", el.querySelector(".dc-size") ? el.querySelector(".dc-size").textContent : ""]);
    assert.deepStrictEqual(await rowOf("link"), ["📁", "Folder", ""]);
    assert.deepStrictEqual((await rowOf("dangling")).slice(1, 2), ["File"], "a dangling link stays a file");

    // Listing: a double-click opens it.
    await page.dblclick(entry("link"));
    await listingOf(page, R + "\\link");
    assert.deepStrictEqual(await drawn(page), [R + "\\link\\inside.txt"]);

    // Search hits: found as a folder, not entered, and opened as a folder.
    await go(page, R);
    await page.fill("#search-box", "in");
    await page.waitForFunction(() => /result/.test(document.getElementById("sb-items").textContent), null, { timeout: 10000 });
    assert.deepStrictEqual((await drawn(page)).sort(), [R + "\\dangling", R + "\\link", R + "\\real\\inside.txt"]);
    await page.dblclick(entry("link"));
    await listingOf(page, R + "\\link");

    // Sidebar: pinned as a folder, opened from there.
    await go(page, R);
    await rightClick(page, entry("link"));
    await chooseMenu(page, "Pin to Quick access");
    await settle(page);
    await go(page, R + "\\real");
    await page.click('#quick-access-list .qa-item:has(.sb-label:text-is("link"))');
    await listingOf(page, R + "\\link");
  } finally {
    await closePage(s);
    fs.rmSync(root, { recursive: true, force: true });
  }
});
