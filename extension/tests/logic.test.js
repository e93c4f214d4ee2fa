// The extension's decisions, without a browser: which downloads go to Oskeli, the message to
// its native messaging host, and the manifest each browser loads.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const crypto = require("node:crypto");
const L = require("../logic.js");

const MIB = 1048576;

test("a download goes to Oskeli only with capture on, by type or by size", () => {
  const on = { capture: true, minSizeMB: 10, types: ["ZIP", ".iso"] };
  const cases = [
    ["capture off", { url: "https://h/a.zip", totalBytes: 100 * MIB }, { capture: false, minSizeMB: 1, types: ["zip"] }, false],
    ["chosen type", { url: "https://h/a.zip", filename: "/home/u/Downloads/a.zip", totalBytes: 5 }, on, true],
    ["type from the final URL", { url: "https://h/get?id=1", finalUrl: "https://cdn/x.iso" }, on, true],
    ["large enough", { url: "https://h/big.bin", totalBytes: 10 * MIB }, on, true],
    ["too small", { url: "https://h/small.bin", totalBytes: 10 * MIB - 1 }, on, false],
    ["size unknown", { url: "https://h/x.bin", totalBytes: -1, fileSize: 0 }, on, false],
    ["size from fileSize", { url: "https://h/x.bin", totalBytes: 0, fileSize: 20 * MIB }, on, true],
    ["blob download", { url: "blob:https://h/1234", filename: "a.zip" }, on, false],
    ["data download", { url: "data:text/plain,hi", filename: "a.zip" }, on, false],
    ["no size limit, other type", { url: "https://h/big.bin", totalBytes: 1e12 }, { capture: true, types: ["zip"] }, false],
    ["Windows path", { url: "https://h/d", filename: "C:\\Users\\u\\Downloads\\setup.iso" }, on, true],
  ];
  for (const [what, item, settings, want] of cases) assert.strictEqual(L.shouldCapture(item, settings), want, what);
});

test("stored settings are read with defaults for what is missing or malformed", () => {
  assert.deepStrictEqual(L.settingsOf(undefined), { capture: false, minSizeMB: 0, types: [], startAtOnce: false });
  assert.deepStrictEqual(L.settingsOf({ capture: "yes", minSizeMB: "-3", types: "zip", startAtOnce: 1 }),
    { capture: false, minSizeMB: 0, types: [], startAtOnce: false });
  assert.deepStrictEqual(L.parseTypes(" zip, .ISO;7z  "), ["zip", "iso", "7z"]);
});

test("the message carries each web link with its cookies, the referrer and the agent", () => {
  const cookies = L.cookieHeader([{ name: "sid", value: "a b" }, { name: "t", value: "" }, null, { name: 1 }]);
  assert.strictEqual(cookies, "sid=a b; t=");
  const m = L.downloadMessage([
    { url: "https://h/a.zip", name: "a.zip", referrer: "https://h/page", cookies },
    { url: "javascript:alert(1)", name: "x" },
    { url: "http://h/b", referrer: "chrome://settings" },
  ], "UA/1", true);
  assert.deepStrictEqual(m, {
    type: "download",
    downloads: [
      { url: "https://h/a.zip", name: "a.zip", referrer: "https://h/page", cookies: "sid=a b; t=" },
      { url: "http://h/b", name: "", referrer: "", cookies: "" },
    ],
    user_agent: "UA/1", start: true,
  });
  assert.deepStrictEqual(L.uniqueWebLinks(["https://h/a#x", "https://h/a", "mailto:u@h", "http://h/b"]),
    ["https://h/a", "http://h/b"]);
});

test("only an answer that says Oskeli took the downloads counts as accepted", () => {
  for (const [answer, want] of [[{ accepted: true, count: 1 }, true], [{ accepted: false, error: "x" }, false],
    [undefined, false], [{ accepted: "true" }, false], [{ ok: true }, false]]) assert.strictEqual(L.accepted(answer), want);
});

test("the manifest is one MV3 source for Chromium and Firefox, with the id the host allows", () => {
  const dir = path.join(__dirname, "..");
  const m = JSON.parse(fs.readFileSync(path.join(dir, "manifest.json"), "utf8"));
  assert.strictEqual(m.manifest_version, 3);
  assert.ok(fs.existsSync(path.join(dir, m.background.service_worker)));
  for (const s of m.background.scripts) assert.ok(fs.existsSync(path.join(dir, s)), s);
  for (const p of ["nativeMessaging", "contextMenus", "cookies", "downloads"]) assert.ok(m.permissions.includes(p), p);
  // Chromium's id is the first 32 hex digits of the key's SHA-256, written with a-p.
  const hex = crypto.createHash("sha256").update(Buffer.from(m.key, "base64")).digest("hex").slice(0, 32);
  const id = [...hex].map((c) => String.fromCharCode(97 + parseInt(c, 16))).join("");
  const host = fs.readFileSync(path.join(dir, "../src/downloads/browser_offer.h"), "utf8");
  assert.ok(host.includes(`"chrome-extension://${id}/"`), "the host allows this extension's origin");
  assert.ok(host.includes(`"${m.browser_specific_settings.gecko.id}"`), "and its Firefox id");
  assert.ok(host.includes(`"${L.HOST}"`), "under the host name the extension calls");
});
