"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { openPage, closePage, closeBrowser, startHost, WINE } = require("./support/harness");

test.after(closeBrowser);

test("bridge: callbacks, missing bindings, rejections, handler isolation, ordering", async () => {
  const s = await openPage();
  try {
    const { page, logs } = s;
    await page.waitForFunction(() => window.backend && typeof window.b_get_version === "function");

    const r = await page.evaluate(async () => {
      const out = {};
      out.version = await new Promise((res) => backend.get_version(res));
      out.versionPromise = await backend.get_version();

      // A binding that does not exist: callback and promise get undefined at once.
      const saved = window.b_get_version;
      delete window.b_get_version;
      out.missingCb = await new Promise((res) => backend.get_version((v) => res(v === undefined ? "undef" : v)));
      out.missingPromise = await backend.get_version() === undefined;
      window.b_get_version = saved;

      // Wrong argument count: rejected; with a callback it is logged and the callback gets undefined.
      out.rejectedCb = await new Promise((res) => backend.set_theme((v) => res(v === undefined ? "undef" : v)));
      try { await backend.set_sort("name"); out.rejected = false; } catch (e) { out.rejected = true; }
      try { await backend.set_show_hidden("yes"); out.badType = false; } catch (e) { out.badType = true; }
      out.nullOk = (await backend.set_show_hidden(null)) === null;

      // A callback as the only argument passes no arguments to the binding.
      out.noArgs = await new Promise((res) => backend.get_config((v) => res(typeof v)));

      // Handler isolation and signals before the result.
      const order = [];
      backend.theme_changed.connect(() => { throw new Error("boom"); });
      backend.theme_changed.connect((id) => order.push("signal:" + id));
      backend.init_finished.connect(() => order.push("init_finished"));
      await backend.set_theme("dark");
      order.push("result:set_theme");
      await backend.initialize();
      order.push("result:initialize");
      out.order = order;

      // Unknown signals are ignored; the same handler connected twice runs twice.
      window.__emit("no_such_signal", 1);
      let n = 0;
      const h = () => n++;
      backend.archive_done.connect(h);
      backend.archive_done.connect(h);
      window.__emit("archive_done", true, "C:\\x");
      out.twice = n;

      // Text arguments survive the trip unchanged.
      let got = null;
      backend.language_changed.connect((c) => { got = c; });
      window.__emit("language_changed", "q\"\\\n\u2028<&>");
      out.text = got;
      return out;
    });

    assert.strictEqual(r.version, "2.0.0");
    assert.strictEqual(r.versionPromise, "2.0.0");
    assert.strictEqual(r.missingCb, "undef");
    assert.strictEqual(r.missingPromise, true);
    assert.strictEqual(r.rejectedCb, "undef");
    assert.strictEqual(r.rejected, true);
    assert.strictEqual(r.badType, true);
    assert.strictEqual(r.nullOk, true);
    assert.strictEqual(r.noArgs, "string");
    assert.deepStrictEqual(r.order.slice(0, 2), ["signal:dark", "result:set_theme"]);
    assert.ok(r.order.indexOf("init_finished") < r.order.indexOf("result:initialize"));
    assert.ok(r.order.includes("signal:dark", 2), "initialize re-sends the theme");
    assert.strictEqual(r.twice, 2);
    assert.strictEqual(r.text, "q\"\\\n\u2028<&>");
    assert.ok(logs.some((l) => l.startsWith("bind set_theme")), "rejection logged as bind <name>");
  } finally {
    await closePage(s);
  }
});

test("bridge script defines no globals but backend and the host's entry points", async () => {
  const s = await openPage();
  try {
    const script = fs.readFileSync(path.join(__dirname, "../../src/host/bridge.js"), "utf8");
    const added = await s.page.evaluate((src) => {
      const f = document.createElement("iframe");
      document.body.appendChild(f);
      const w = f.contentWindow;
      const before = new Set(Object.getOwnPropertyNames(w));
      w.eval(src);
      return Object.getOwnPropertyNames(w).filter((k) => !before.has(k)).sort();
    }, script);
    assert.deepStrictEqual(added, ["__emit", "__textEnd", "__textPart", "__textParts", "backend"]);
  } finally {
    await closePage(s);
  }
});

test("start-up arguments reach the page in order, empty ones included", async () => {
  const withArgs = await openPage({ args: ["C:\\Users\\me\\a b", "x", ""] });
  const none = await openPage();
  try {
    const args = await withArgs.page.evaluate(() => window._pendingArgs);
    assert.deepStrictEqual(args, ["C:\\Users\\me\\a b", "x", ""]);
    const reloaded = await withArgs.page.reload().then(() => withArgs.page.evaluate(() => window._pendingArgs));
    assert.deepStrictEqual(reloaded, ["C:\\Users\\me\\a b", "x", ""]);
    assert.strictEqual(await none.page.evaluate(() => "_pendingArgs" in window), false);
  } finally {
    await closePage(withArgs);
    await closePage(none);
  }
});

test("the program ends a few seconds after its last page went away, as with a closed window",
  { skip: process.env.OSKELI_FRAMED && "over the window's frames the program ends with its window, not with a page" }, async () => {
  const s = await openPage();
  const second = await s.context.newPage();
  await second.goto(s.host.url);
  await second.waitForFunction(() => typeof backend !== "undefined" && backend.get_version);
  await s.page.close();
  // One page is still open: the program serves it.
  assert.strictEqual(await second.evaluate(() => backend.get_version()), "2.0.0");
  const started = Date.now();
  await s.context.close();
  const ended = await s.host.exited;
  assert.strictEqual(ended.code, 0);
  assert.ok(Date.now() - started >= 4000, "a reload's moment of no page does not end it");
  if (!WINE) assert.deepStrictEqual(fs.readdirSync(s.host.tmp), []);
});

test("win_close ends the program and removes its temporary files",
  { skip: WINE && "under wine the program's temporary folder is the prefix's, shared by every test" }, async () => {
  const s = await openPage();
  const files = fs.readdirSync(s.host.tmp);
  assert.ok(files.some((f) => /^oskeli-ui-\d+\.html$/.test(f)), files.join(","));
  assert.ok(files.some((f) => /^oskeli-icon-\d+\.ico$/.test(f)), files.join(","));
  await s.page.evaluate(() => { backend.win_close(); });
  const ended = await s.host.exited;
  assert.strictEqual(ended.code, 0);
  assert.deepStrictEqual(fs.readdirSync(s.host.tmp), []);
  await s.context.close();
});
