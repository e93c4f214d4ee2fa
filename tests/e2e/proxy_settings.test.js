// The download proxy dialog: a manual HTTP proxy carries the downloads from then on, "Without a
// proxy" goes direct again, and a password is never written to the settings file (without a
// secret store in the session it is refused with a message, not kept in the clear).
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, openApp, toasts, fileHolds } = require("./support/page");
const { startRangeServer } = require("./support/range_server");

test.after(closeBrowser);

// A forward proxy for plain http: absolute-form requests passed on to the server they name.
function startProxy() {
  const seen = [];
  const proxy = http.createServer((req, res) => {
    seen.push(req.url);
    const up = http.request(req.url, { method: req.method, headers: req.headers }, (r) => {
      res.writeHead(r.statusCode, r.headers);
      r.pipe(res);
    });
    up.on("error", () => res.destroy());
    req.pipe(up);
  });
  return new Promise((resolve) => proxy.listen(0, "127.0.0.1", () => resolve({ proxy, seen })));
}

async function saveProxy(page, fields) {
  await page.click("#settings-btn");
  await page.click("#set-proxy-btn");
  await page.waitForFunction(() => document.getElementById("proxy-modal").style.display === "flex");
  await page.selectOption("#proxy-mode", fields.mode);
  if (fields.mode === "manual") {
    await page.selectOption("#proxy-type", "http");
    await page.fill("#proxy-host", "127.0.0.1");
    await page.fill("#proxy-port", String(fields.port));
    await page.fill("#proxy-user", fields.user || "");
    await page.fill("#proxy-password", fields.password || "");
  }
  await page.click("#proxy-save");
}

async function download(page, url, folder, name, payload) {
  await page.evaluate(([u, n, f]) => backend.start_external_download_fast(u, n, f), [url, name, winPath(folder)]);
  const file = path.join(folder, name);
  for (const end = Date.now() + 30000; !fileHolds(file, payload);) {
    if (Date.now() > end) throw new Error(name + " never downloaded");
    await new Promise((r) => setImmediate(r));
  }
}

test("downloads go through the proxy chosen in the dialog, and direct again without one", async () => {
  const payload = crypto.randomBytes(300 * 1024);
  const server = await startRangeServer(payload);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const { proxy, seen } = await startProxy();
  const folder = makeTempDir("oskeli-proxy-");
  const s = await openApp();
  try {
    const { page } = s;
    await saveProxy(page, { mode: "manual", port: proxy.address().port });
    await page.waitForFunction(() => document.getElementById("proxy-modal").style.display !== "flex");
    await download(page, base + "via.bin", folder, "via.bin", payload);
    assert.ok(seen.some((u) => u === base + "via.bin"), "the proxy carried the download");
    const config = JSON.parse(fs.readFileSync(path.join(s.host.home, ".oskelifile_explorer_config.json"), "utf8"));
    assert.deepStrictEqual([config.proxy_mode, config.proxy_host, config.proxy_port], ["manual", "127.0.0.1", proxy.address().port]);

    // The dialog shows what was saved.
    await page.click("#set-proxy-btn");
    await page.waitForFunction(() => document.getElementById("proxy-modal").style.display === "flex");
    assert.deepStrictEqual([await page.inputValue("#proxy-mode"), await page.inputValue("#proxy-port")],
      ["manual", String(proxy.address().port)]);
    await page.selectOption("#proxy-mode", "none");
    await page.click("#proxy-save");
    await page.waitForFunction(() => document.getElementById("proxy-modal").style.display !== "flex");
    const before = seen.length;
    await download(page, base + "direct.bin", folder, "direct.bin", payload);
    assert.strictEqual(seen.length, before, "no request went through the proxy");
  } finally {
    await closePage(s);
    proxy.close();
    server.close();
  }
});

test("a proxy password never reaches the settings file", async () => {
  const s = await openApp({ env: { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent" } });
  try {
    const { page } = s;
    await saveProxy(page, { mode: "manual", port: 3128, user: "ann", password: "Sekr1t-pw" });
    await page.waitForFunction(() => document.getElementById("proxy-error").textContent !== "");
    assert.ok((await toasts(page)).some((t) => t.includes("could not be kept")), "the user is told");
    const text = fs.readFileSync(path.join(s.host.home, ".oskelifile_explorer_config.json"), "utf8");
    assert.ok(!text.includes("Sekr1t-pw"));
    assert.strictEqual(JSON.parse(text).proxy_user, "ann");
  } finally {
    await closePage(s);
  }
});
