"use strict";
// The settings dialog's default-file-manager and update rows against the real host: the folder
// handler lands in the temporary home's mimeapps.list, and the update check and installer
// download run against a local publisher page.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { openApp, settle, toasts, clearToasts } = require("./support/page");

test.after(closeBrowser);

const ENTRY = "oskeli-file-explorer-folders.desktop";

// Waits for a condition in this process (files the host writes), up to `ms`.
async function until(what, cond, ms = 20000) {
  const end = Date.now() + ms;
  while (!cond()) {
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const read = (p) => (fs.existsSync(p) ? fs.readFileSync(p, "utf8") : "");

test("settings: the default file manager row registers and restores the folder handler", async () => {
  const home = makeTempDir("oskeli-home-");
  const mimeapps = path.join(home, ".config", "mimeapps.list");
  const entry = path.join(home, ".local", "share", "applications", ENTRY);
  const s = await openApp({ home });
  try {
    const { page } = s;
    await page.click("#settings-btn");
    await settle(page);
    assert.strictEqual(await page.textContent("#default-status"), "Status: Windows default");

    await clearToasts(page);
    await page.click("#set-default-btn");
    await page.waitForFunction(() => document.getElementById("default-status").textContent === "Status: Oskeli is the default");
    assert.deepStrictEqual(await toasts(page), ["Oskeli set as default file explorer"]);
    assert.match(read(mimeapps), new RegExp("^inode/directory=" + ENTRY.replace(/\./g, "\\.") + "$", "m"));
    assert.match(read(entry), /^Exec=".*oskeli-file-explorer" %f$/m);
    assert.strictEqual(JSON.parse(await page.evaluate(() => backend.get_config())).default_explorer, true);

    await clearToasts(page);
    await page.click("#unset-default-btn");
    await page.waitForFunction(() => document.getElementById("default-status").textContent === "Status: Windows default");
    assert.deepStrictEqual(await toasts(page), ["Restored Windows default"]);
    assert.doesNotMatch(read(mimeapps), /inode\/directory=/);
    assert.strictEqual(fs.existsSync(entry), false);
  } finally {
    await closePage(s);
  }
});

// A publisher page naming `state.version`, and the installer it points at.
function publisher(state, installer) {
  const server = http.createServer((req, res) => {
    if (req.url === "/app/oskeli-file-explorer") {
      const ld = { "@type": "SoftwareApplication", softwareVersion: state.version,
        downloadUrl: `http://127.0.0.1:${server.address().port}/files/Oskeli-Setup-${state.version}.exe`, releaseNotes: "Bug fixes" };
      res.writeHead(200, { "Content-Type": "text/html" });
      res.end(`<html><head><script type="application/ld+json">${JSON.stringify(ld)}</script></head></html>`);
    } else if (req.url.startsWith("/files/")) {
      const m = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || "");
      const from = m ? Number(m[1]) : 0;
      const to = m && m[2] ? Math.min(Number(m[2]), installer.length - 1) : installer.length - 1;
      res.writeHead(m ? 206 : 200, Object.assign({ "Content-Type": "application/octet-stream", "Accept-Ranges": "bytes",
        "Content-Length": to - from + 1 }, m ? { "Content-Range": `bytes ${from}-${to}/${installer.length}` } : {}));
      res.end(req.method === "HEAD" ? undefined : installer.subarray(from, to + 1));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

test("settings: the update row checks the publisher's page and downloads the installer", async () => {
  const installer = Buffer.alloc(200000, 7);
  const state = { version: "2.1.0" };
  const server = await publisher(state, installer);
  const s = await openApp({ env: { OSKELI_UPDATE_URL: `http://127.0.0.1:${server.address().port}/app/oskeli-file-explorer` } });
  try {
    const { page } = s;
    const row = () => page.evaluate(() => {
      const b = document.getElementById("dl-update-btn");
      return [document.getElementById("update-status").textContent, document.getElementById("update-status").style.color,
        b.style.display === "none" ? null : b.textContent];
    });
    await page.click("#settings-btn");
    await page.click("#check-updates-btn");
    await page.waitForFunction(() => !document.getElementById("check-updates-btn").disabled);
    assert.deepStrictEqual(await row(), ["Update available: v2.1.0 — Bug fixes", "var(--success)", "Download v2.1.0"]);

    await clearToasts(page);
    // Every toast shown is noted: at most two stand at once, and the installer's own may push one out.
    await page.evaluate(() => {
      window.__toastsShown = [];
      new MutationObserver((changes) => changes.forEach((c) => c.addedNodes.forEach((n) => window.__toastsShown.push(n.textContent))))
        .observe(document.getElementById("toast-container"), { childList: true });
    });
    await page.click("#dl-update-btn");
    await settle(page);
    // The small installer may already be complete, with its own toast: that one is not asked for here.
    const started = (await page.evaluate(() => window.__toastsShown)).filter((text) => !text.startsWith("Download completed: ")).sort();
    assert.deepStrictEqual(started, [
      "Update download started — open it from the Downloads view when finished.",
      "Update download started — see the Downloads view.",
    ]);
    const target = path.join(s.host.tmp, "OskeliUpdates", "Oskeli-Setup-2.1.0.exe");
    // A segmented download gives its file the full length before its resume file exists: the
    // bytes themselves tell when it has arrived.
    await until("the installer", () => fs.existsSync(target) && !fs.existsSync(target + ".oskdl") &&
      fs.readFileSync(target).equals(installer));

    state.version = "2.0.0";
    await page.click("#check-updates-btn");
    await page.waitForFunction(() => document.getElementById("update-status").textContent.startsWith("You are"));
    assert.deepStrictEqual(await row(), ["You are up to date (v2.0.0).", "", null]);
  } finally {
    await closePage(s);
    server.close();
  }
});
