// The browser extension loaded into Debian's Chromium (headless, --load-extension) next to the
// real program: a link sent from the context menu and a download the browser began arrive in
// Oskeli through the native messaging host the program registered, with the browser's cookies
// and referrer on the program's requests; the browser's own download is removed once Oskeli took
// it; a web page has no way to the host.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require("playwright-core");
const { closePage, closeBrowser, makeTempDir, WINE } = require("./support/harness");
const { openApp, fileHolds } = require("./support/page");
const { startRangeServer } = require("./support/range_server");

const EXTENSION = path.resolve(__dirname, "../../extension");
const HOST_NAME = "app.oskeli.file_explorer";
test.after(closeBrowser);

const isOpen = (page, id) => page.evaluate((id) => document.getElementById(id).style.display === "flex", id);

async function waitUntil(what, check, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    const v = await check();
    if (v) return v;
    await new Promise((r) => setImmediate(r));
  }
  throw new Error("never: " + what);
}

// The program with a profile whose Chromium folder exists (so that it registers its host for
// Chromium there), and Chromium with the extension on that profile's user data.
async function start(t, pages) {
  const payload = crypto.randomBytes(3 * 1048576);
  const server = await startRangeServer(payload, { pages });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const home = makeTempDir("oskeli-home-");
  const userData = path.join(home, ".config", "chromium");
  fs.mkdirSync(userData, { recursive: true });
  const app = await openApp({ home });
  const env = Object.assign({}, process.env, { HOME: home, USERPROFILE: home, XDG_CONFIG_HOME: path.join(home, ".config") });
  const browser = await chromium.launchPersistentContext(userData, {
    executablePath: "/usr/bin/chromium", headless: true, env, acceptDownloads: true,
    args: ["--no-sandbox", "--disable-gpu", `--disable-extensions-except=${EXTENSION}`, `--load-extension=${EXTENSION}`],
  });
  t.after(async () => {
    await browser.close();
    await closePage(app);
    server.close();
  });
  const worker = browser.serviceWorkers()[0] || await browser.waitForEvent("serviceworker");
  await browser.addCookies([{ name: "sid", value: "s3cret", url: base }]);
  return { server, base, home, app, browser, worker, payload };
}

test("a link sent with \"Download with Oskeli\" opens the dialog filled, and its download carries the browser's cookies",
  { skip: WINE && "the extension talks to the Linux program" }, async (t) => {
    const s = await start(t, {});
    const manifest = JSON.parse(fs.readFileSync(path.join(s.home, ".config/chromium/NativeMessagingHosts", HOST_NAME + ".json"), "utf8"));
    assert.deepStrictEqual(manifest.allowed_origins, [s.worker.url().split("/").slice(0, 3).join("/") + "/"], "only this extension may call the host");

    const link = s.base + "report.bin", referrer = s.base + "page.html";
    const answer = await s.worker.evaluate(([linkUrl, pageUrl]) =>
      onMenu({ menuItemId: "oskeli-link", linkUrl, pageUrl }, { id: -1, url: pageUrl }), [link, referrer]);
    assert.deepStrictEqual(answer, { accepted: true, count: 1 });

    const { page } = s.app;
    await page.waitForFunction(() => document.getElementById("download-overlay").style.display === "flex");
    assert.deepStrictEqual([await page.inputValue("#dl-url"), await page.inputValue("#dl-filename")], [link, "report.bin"]);
    await page.click("#dl-confirm-btn");
    const file = path.join(s.home, "Downloads", "report.bin");
    await waitUntil("the file is downloaded", () => fileHolds(file, s.payload));
    const fetched = s.server.requests.filter((r) => r.path === "/report.bin");
    assert.ok(fetched.length > 0);
    for (const r of fetched) {
      assert.strictEqual(r.headers.cookie, "sid=s3cret", `${r.method} ${r.range}`);
      assert.strictEqual(r.headers.referer, referrer);
      assert.strictEqual(r.headers["user-agent"], await s.worker.evaluate(() => navigator.userAgent));
    }
    assert.ok(!fs.readFileSync(path.join(s.home, ".oskelifile_download_jobs.json"), "utf8").includes("s3cret"));
  });

test("a download the browser begins goes to Oskeli, which starts it at once, and leaves the browser's list",
  { skip: WINE && "the extension talks to the Linux program" }, async (t) => {
    const s = await start(t, { "/page.html": '<a id="get" href="/setup.iso" download>setup</a><a id="small" href="/notes.txt" download>notes</a>' });
    await s.worker.evaluate(() => chrome.storage.local.set({ capture: true, types: ["iso"], minSizeMB: 0, startAtOnce: true }));
    const tab = await s.browser.newPage();
    await tab.goto(s.base + "page.html");
    // A web page has no way to the host: the native messaging call exists only for extensions.
    assert.strictEqual(await tab.evaluate(() => typeof (globalThis.chrome && chrome.runtime && chrome.runtime.sendNativeMessage)),
      "undefined");

    await tab.click("#get");
    const file = path.join(s.home, "Downloads", "setup.iso");
    await waitUntil("Oskeli downloads the captured file", () => fileHolds(file, s.payload));
    for (const r of s.server.requests.filter((r) => r.path === "/setup.iso" && r.headers["user-agent"].includes("Chrome") &&
      r.headers.cookie)) assert.strictEqual(r.headers.referer, s.base + "page.html");
    assert.ok(s.server.requests.some((r) => r.path === "/setup.iso" && r.headers.cookie === "sid=s3cret"), "Oskeli sent the cookie");
    const left = await waitUntil("the browser's download is removed", () => s.worker.evaluate(() =>
      chrome.downloads.search({}).then((items) => items.filter((i) => i.url.endsWith("/setup.iso")).length === 0 ? "gone" : "")));
    assert.strictEqual(left, "gone");

    // A file of another type stays the browser's.
    await tab.click("#small");
    await waitUntil("the browser keeps its own download", () => s.worker.evaluate(() =>
      chrome.downloads.search({}).then((items) => items.some((i) => i.url.endsWith("/notes.txt") && i.state === "complete"))));
    assert.ok(!fs.existsSync(path.join(s.home, "Downloads", "notes.txt")));
  });

test("\"Download all links\" of a selection hands over each web link in it once, into Oskeli's \"Add several\" dialog",
  { skip: WINE && "the extension talks to the Linux program" }, async (t) => {
    const s = await start(t, {
      "/list.html": '<p id="sel"><a href="/one.bin">one</a> <a href="/two.bin">two</a> <a href="/one.bin#again">one again</a> ' +
        '<a href="mailto:x@example.org">mail</a></p><p><a href="/outside.bin">not selected</a></p>',
    });
    const tab = await s.browser.newPage();
    await tab.goto(s.base + "list.html");
    await tab.evaluate(() => getSelection().selectAllChildren(document.getElementById("sel")));
    const answer = await s.worker.evaluate(async (url) => {
      const [tab] = await chrome.tabs.query({ url });
      return onMenu({ menuItemId: "oskeli-selection", pageUrl: url }, tab);
    }, s.base + "list.html");
    assert.deepStrictEqual(answer, { accepted: true, count: 2 });
    const { page } = s.app;
    await page.waitForFunction(() => document.getElementById("add-several-overlay").style.display === "flex");
    assert.strictEqual(await page.inputValue("#several-links"), s.base + "one.bin\n" + s.base + "two.bin");
    await page.click("#several-start");
    for (const name of ["one.bin", "two.bin"]) {
      const file = path.join(s.home, "Downloads", name);
      await waitUntil(name + " is downloaded", () => fileHolds(file, s.payload));
    }
    assert.ok(!s.server.requests.some((r) => r.path === "/outside.bin"));
  });
