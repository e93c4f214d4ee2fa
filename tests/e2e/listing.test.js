"use strict";
// Listing and locations as the page calls them, against the real program in browser mode.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser, WINE } = require("./support/harness");
// openApp waits until the page has drawn its start folder, so its listing cannot mix with ours.
const { openApp, go, settle, winPath: win } = require("./support/page");

test.after(closeBrowser);

// A name the page must escape; Windows forbids <, > and " in names, so there it keeps & and '.
const ODD = WINE ? "a & 'q'.md" : "a <&> \"q\".md";

// A folder in the home: one sub-folder, a recycle bin, a hidden file, a file written before 1970.
function makeFixture(home) {
  const folder = path.join(home, "fixture");
  fs.mkdirSync(path.join(folder, "Sub"), { recursive: true });
  fs.mkdirSync(path.join(folder, "$RECYCLE.BIN"));
  fs.writeFileSync(path.join(folder, "b.txt"), "12345");
  fs.writeFileSync(path.join(folder, ".hidden"), "");
  fs.writeFileSync(path.join(folder, ODD), "1");
  fs.utimesSync(path.join(folder, "b.txt"), new Date(2000e3), new Date(2000e3));
  fs.utimesSync(path.join(folder, ODD), new Date(-5e3), new Date(-5e3));
  return folder;
}

test("listing and locations answer through the bridge", async () => {
  const s = await openApp();
  try {
    const { page, host } = s;
    const folder = makeFixture(host.home);
    fs.mkdirSync(path.join(host.home, "Documents"));
    await page.waitForFunction(() => window.backend && typeof window.b_list_directory === "function");

    const r = await page.evaluate(async (dir) => {
      const out = { order: [] };
      backend.directory_listing.connect((text) => { out.order.push("directory_listing"); out.listing = JSON.parse(text); });
      backend.dl_directory_listing.connect((text) => { out.order.push("dl_directory_listing"); out.dl = JSON.parse(text); });
      out.listResult = await backend.list_directory(dir);
      out.order.push("result");
      out.first = out.listing;
      await backend.list_dl_directory(dir);
      await backend.list_directory(dir + "\\missing");
      out.missing = out.listing;
      out.drives = await backend.get_drives();
      out.documents = await backend.get_special_folder("documents");
      out.downloads = await backend.get_special_folder("downloads");
      out.info = await backend.get_drive_info(dir);
      out.relative = await backend.get_drive_info("relative");
      return out;
    }, win(folder));

    assert.deepStrictEqual(r.order, ["directory_listing", "result", "dl_directory_listing", "directory_listing"]);
    assert.strictEqual(r.listResult, null);
    // Default sort: date, descending; folders first; hidden and system entries left out.
    assert.deepStrictEqual(r.first.map((e) => e.name), ["Sub", "b.txt", ODD]);
    assert.deepStrictEqual(r.missing, []);
    assert.deepStrictEqual(r.dl.map((e) => e.name), ["Sub"]);
    assert.deepStrictEqual(r.drives[0], "C:\\");
    assert.strictEqual(r.documents, win(path.join(host.home, "Documents")));
    assert.strictEqual(r.downloads, win(path.join(host.home, "Downloads")));
    assert.ok(r.info.total > 0 && r.info.free > 0 && r.info.free <= r.info.total, JSON.stringify(r.info));
    assert.deepStrictEqual(r.relative, { total: 0, free: 0 });
  } finally {
    await closePage(s);
  }
});

test("the listing's entries, sorted by the saved sort", async () => {
  const s = await openApp();
  try {
    const { page, host } = s;
    const folder = makeFixture(host.home);
    await page.waitForFunction(() => window.backend && typeof window.b_list_directory === "function");

    const r = await page.evaluate(async (dir) => {
      const got = [];
      backend.directory_listing.connect((text) => got.push(JSON.parse(text)));
      await backend.list_directory(dir);
      await backend.set_sort("name", "asc");
      await backend.set_show_hidden(true);
      await backend.list_directory(dir);
      return got;
    }, win(folder));

    const W = win(folder);
    assert.deepStrictEqual(r[0], [
      { name: "Sub", path: W + "\\Sub", is_dir: true, size: 0, mtime: r[0][0].mtime, hidden: false },
      { name: "b.txt", path: W + "\\b.txt", is_dir: false, size: 5, mtime: 2000, hidden: false },
      { name: ODD, path: W + "\\" + ODD, is_dir: false, size: 1, mtime: -5, hidden: false },
    ]);
    assert.deepStrictEqual(r[1].map((e) => e.name), ["Sub", ".hidden", ODD, "b.txt"]);
    assert.strictEqual(r[1][1].hidden, true);
  } finally {
    await closePage(s);
  }
});

// A folder on a network share, opened by its "\\server\share\..." path. Under wine a share is a
// folder of the prefix's dosdevices\unc; on Linux no share is reached and such a path lists nothing.
test("a network share: listed, its root the top of Up and of the breadcrumb", async () => {
  const share = "oskeli-share-" + process.pid;
  const shareRoot = "\\\\oskeli-server\\" + share;
  let local = null;
  if (WINE) {
    local = path.join(process.env.WINEPREFIX, "dosdevices", "unc", "oskeli-server", share);
    fs.mkdirSync(path.join(local, "docs", "inner"), { recursive: true });
    fs.writeFileSync(path.join(local, "docs", "notes.txt"), "hello");
  }
  const s = await openApp();
  try {
    const { page } = s;
    // Listings asked for earlier are drawn once a later call has come back.
    await go(page, shareRoot + "\\docs");
    const names = () => page.evaluate(() => Array.from(document.querySelectorAll("#file-list [data-path]")).map((el) => el.getAttribute("data-path")));
    const crumbs = () => page.evaluate(() => Array.from(document.querySelectorAll("#breadcrumb .crumb-seg")).map((el) => el.textContent));
    if (WINE) {
      assert.deepStrictEqual((await names()).sort(), [shareRoot + "\\docs\\inner", shareRoot + "\\docs\\notes.txt"]);
      assert.match(await page.textContent("#sb-drive"), / free of /);
    } else {
      assert.deepStrictEqual(await names(), []);
      assert.strictEqual(await page.textContent("#sb-drive"), "");
    }
    assert.deepStrictEqual(await crumbs(), [shareRoot, "docs"]);
    await page.click("#up-btn");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), shareRoot);
    assert.deepStrictEqual(await crumbs(), [shareRoot]);
    if (WINE) assert.deepStrictEqual(await names(), [shareRoot + "\\docs"]);
    // Nothing lies above the share's root.
    await page.click("#up-btn");
    await settle(page);
    assert.strictEqual(await page.evaluate(() => __oskeliTest.currentPath), shareRoot);
  } finally {
    await closePage(s);
    if (local) fs.rmSync(local, { recursive: true, force: true });
  }
});
