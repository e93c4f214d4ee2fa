// A download whose server asks for a login: the row says so and offers "Log in…", whose dialog
// hands the login to the job, which then finishes.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const http = require("node:http");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, openApp, fileHolds } = require("./support/page");

test.after(closeBrowser);

test("a row refused for a login takes one from its \"Log in\" dialog and finishes", async () => {
  const payload = crypto.randomBytes(200 * 1024);
  const good = "Basic " + Buffer.from("ann:pw 1").toString("base64");
  const server = http.createServer((req, res) => {
    if (req.headers.authorization !== good) {
      res.writeHead(401, { "WWW-Authenticate": 'Basic realm="files"', "Content-Length": "0" });
      return res.end();
    }
    res.writeHead(200, { "Content-Length": String(payload.length) });
    res.end(req.method === "HEAD" ? undefined : payload);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const folder = makeTempDir("oskeli-login-");
  const s = await openApp();
  try {
    const { page } = s;
    await page.click("#downloads-btn");
    const url = `http://127.0.0.1:${server.address().port}/private.bin`;
    await page.evaluate(([u, f]) => backend.start_external_download_fast(u, "private.bin", f), [url, winPath(folder)]);
    const login = page.locator('.dl-row button[data-act="login"]');
    await login.waitFor();
    assert.strictEqual(await page.textContent(".dl-row .dl-info"), "The server asks for a login");
    await login.click();
    await page.waitForFunction(() => document.getElementById("dl-login-modal").style.display === "flex");
    assert.strictEqual(await page.textContent("#dl-login-host"), `127.0.0.1:${server.address().port} asks for a login`);
    await page.fill("#dl-login-user", "ann");
    await page.fill("#dl-login-password", "pw 1");
    await page.click("#dl-login-submit");
    const file = path.join(folder, "private.bin");
    for (const end = Date.now() + 30000; !fileHolds(file, payload);) {
      if (Date.now() > end) throw new Error("never downloaded");
      await new Promise((r) => setImmediate(r));
    }
  } finally {
    await closePage(s);
    server.close();
  }
});
