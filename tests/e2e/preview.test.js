"use strict";
const test = require("node:test");
const assert = require("node:assert");
const http = require("node:http");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, makeTree, PNG, openApp, go, settle, entry, turnPreview } = require("./support/page");

test.after(closeBrowser);

// What the pane shows, as one line: "hidden", "img" (a loaded picture), "text:<text>|<note>",
// "folder:<icon name>,..." (sorted), "record:<name>", or "msg:<lines joined by |>".
function paneSummary() {
  const pane = document.getElementById("preview-pane");
  if (pane.style.display === "none") return "hidden";
  const img = pane.querySelector("img");
  if (img) return img.complete && img.naturalWidth > 0 ? "img" : "img:loading";
  const pre = pane.querySelector(".preview-text");
  if (pre) {
    const note = pane.querySelector(".preview-note");
    return "text:" + pre.textContent + "|" + (note ? note.textContent : "");
  }
  const items = pane.querySelectorAll(".preview-folder-item");
  if (items.length) return "folder:" + Array.from(items, (e) => e.textContent).sort().join(",");
  const rec = pane.querySelector(".vinyl-wrap .vinyl-name");
  if (rec) return "record:" + rec.textContent;
  const msg = pane.querySelector(".preview-msg, .preview-audio-fail");
  if (msg) return "msg:" + Array.from(msg.children, (e) => e.textContent).join("|");
  return "empty";
}

// Waits until the pane shows `want`; on time-out the assertion shows what it shows instead.
async function expectPane(page, want, label) {
  await page.waitForFunction(`(${paneSummary})() === ${JSON.stringify(want)}`, null, { timeout: 10000 }).catch(() => {});
  assert.strictEqual(await page.evaluate(`(${paneSummary})()`), want, label);
}

test("preview option: More menu entry, previews the selection at once, saved and restored", async () => {
  const home = makeTempDir("oskeli-home-");
  const R = winPath(makeTree({ "a.txt": "hello" }));
  let s = await openApp({ home });
  try {
    const { page } = s;
    await go(page, R);
    await page.click(entry("a.txt"));
    await expectPane(page, "hidden", "off by default");
    await turnPreview(page);
    await expectPane(page, "text:hello|", "turning it on previews the selected file");
    assert.strictEqual(JSON.parse(await page.evaluate(() => backend.get_config())).preview_enabled, true);
  } finally {
    await closePage(s);
  }
  s = await openApp({ home });
  try {
    const { page } = s;
    assert.strictEqual(await page.getAttribute("#preview-check-label", "class"), "check-label checked");
    await expectPane(page, "empty", "restored at start-up, nothing previewed yet");
    await turnPreview(page);
    await expectPane(page, "hidden", "turned off");
    assert.strictEqual(JSON.parse(await page.evaluate(() => backend.get_config())).preview_enabled, false);
  } finally {
    await closePage(s);
  }
});

test("previews by kind; each click replaces the previous preview", async () => {
  const R = makeTree({
    "pic.png": PNG, "broken.jpg": "not a picture", "note.txt": "line 1\nline <2>", "empty.log": "",
    "a2500.txt": "a".repeat(2500), "a2499.md": "b".repeat(2499), "wide.txt": "é".repeat(1300),
    "doc.pdf": "%PDF", "README": "no extension",
    "sub/": { "x.png": "", "clip.mp4": "", "song.mp3": "", "a-rather-long-name.txt": "", "inner/": {} },
    "hollow/": {},
  });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(R));
    await turnPreview(page);
    const folder = ["📁inner", "📄a-rather-long-name.txt", "💿song.mp3", "🎬clip.mp4", "🖼️x.png"].sort();
    const cases = [
      // [entry clicked, pane]
      ["pic.png", "img"],
      ["note.txt", "text:line 1\nline <2>|"],
      ["broken.jpg", "msg:Preview failed"],
      ["a2500.txt", "text:" + "a".repeat(2500) + "...|File is too large to preview"],
      ["a2499.md", "text:" + "b".repeat(2499) + "|"],
      // The host sends 2500 bytes: 1250 two-byte characters, shown whole without the note.
      ["wide.txt", "text:" + "é".repeat(1250) + "|"],
      ["empty.log", "msg:Empty file"],
      ["doc.pdf", "msg:Preview not available"],
      ["README", "msg:Preview not available"],
      ["sub", "folder:" + folder.join(",")],
      ["hollow", "msg:Empty folder"],
    ];
    for (const [name, want] of cases) {
      await page.click(entry(name));
      await expectPane(page, want, name);
    }

    // Limit name shortens names in the folder preview; hidden extensions stay shown there.
    await page.evaluate(() => { __oskeliTest.limitName = true; __oskeliTest.hideExtensions = true; });
    await page.click(entry("sub"));
    const limited = ["📁inner", "📄a-rather-long-..", "💿song.mp3", "🎬clip.mp4", "🖼️x.png"].sort();
    await expectPane(page, "folder:" + limited.join(","), "limit name");

    // The note follows the language, keeping its zero-width non-joiner.
    await page.evaluate(() => __oskeliTest.applyLanguage("fa"));
    await page.click(entry("a2500.txt"));
    await expectPane(page, "text:" + "a".repeat(2500) + "...|فایل برای پیش\u200cنمایش بیش از حد بزرگ است", "Persian note");
  } finally {
    await closePage(s);
  }
});

test("folder preview and a navigation listing in flight keep their own listings", async () => {
  const R = makeTree({ "sub/": { "inside.txt": "" }, "other/": { "o1.txt": "", "o2.txt": "" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(R));
    await turnPreview(page);
    const shownFiles = () => page.$$eval("#file-list [data-path]", (els) => els.map((e) => e.getAttribute("data-path").split("\\").pop()).sort());
    // [order, what the pane shows at the end]: opening another folder empties the pane, so a
    // preview asked for before it is dropped, while its listing is still kept from the view.
    const orders = [
      ["navigation first", (sub, other) => { navigateTo(other); showPreview(sub); }, "folder:📄inside.txt"],
      ["preview first", (sub, other) => { showPreview(sub); navigateTo(other); }, "empty"],
    ];
    for (const [label, run, pane] of orders) {
      await go(page, winPath(R));
      await page.evaluate(`(${run})(${JSON.stringify(winPath(R) + "\\sub")}, ${JSON.stringify(winPath(R) + "\\other")})`);
      await settle(page);
      await expectPane(page, pane, label);
      assert.deepStrictEqual(await shownFiles(), ["o1.txt", "o2.txt"], label);
      assert.strictEqual(await page.evaluate(() => backend._previewCallback), null, label);
    }
  } finally {
    await closePage(s);
  }
});

// ---- music and video through a loopback media server ----

// A silent 8 kHz, 8-bit mono WAV file of `seconds` seconds.
function wav(seconds) {
  const n = 8000 * seconds;
  const b = Buffer.alloc(44 + n, 128);
  b.write("RIFF", 0); b.writeUInt32LE(36 + n, 4); b.write("WAVEfmt ", 8);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
  b.writeUInt32LE(8000, 24); b.writeUInt32LE(8000, 28); b.writeUInt16LE(1, 32); b.writeUInt16LE(8, 34);
  b.write("data", 36); b.writeUInt32LE(n, 40);
  return b;
}

// Serves "/file?path=<Windows path>" from the files' native places, with byte ranges, the way
// the host's media server does; records the request targets.
function startMediaServer(root) {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    const u = new URL(req.url, "http://127.0.0.1");
    const native = (u.searchParams.get("path") || "").replace(/^C:/, "").replace(/\\/g, "/");
    if (native.includes("stalled")) { res.writeHead(200, { "Content-Type": "audio/mpeg" }); return; }   // never a byte
    let body;
    try { body = require("node:fs").readFileSync(native); } catch (e) { res.writeHead(404); res.end(); return; }
    const type = /\.wav$/.test(native) ? "audio/wav" : /\.mp3$/.test(native) ? "audio/mpeg" : "video/mp4";
    const m = /^bytes=(\d*)-(\d*)$/.exec(req.headers.range || "");
    if (!m) {
      res.writeHead(200, { "Content-Type": type, "Content-Length": body.length, "Accept-Ranges": "bytes" });
      res.end(body);
      return;
    }
    const start = Number(m[1] || 0), end = Math.min(m[2] ? Number(m[2]) : body.length - 1, body.length - 1);
    if (start > end) { res.writeHead(416); res.end(); return; }
    res.writeHead(206, {
      "Content-Type": type, "Content-Length": end - start + 1, "Accept-Ranges": "bytes",
      "Content-Range": `bytes ${start}-${end}/${body.length}`,
    });
    res.end(body.subarray(start, end + 1));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({ port: server.address().port, requests, server })));
}

test("music and video: record view and excerpt, failures, missing server and still frames", async () => {
  const R = makeTree({
    "long song.wav": wav(30), "short.wav": wav(5), "noise.mp3": Buffer.alloc(4000, 7), "clip.mp4": Buffer.alloc(4000, 7),
    "stalled.mp3": "x", "note.txt": "text",
  });
  const media = await startMediaServer(R);
  const s = await openApp();
  try {
    const { page } = s;
    const W = winPath(R);
    await go(page, W);
    await turnPreview(page);
    const port = (value) => page.evaluate((v) => {
      if (v === "unbound") delete window.b_get_video_server_port;
      else window.b_get_video_server_port = () => Promise.resolve(v);
    }, value);
    // The host answers a ticket and sends the picture after it.
    const thumbnail = (value) => page.evaluate((v) => {
      if (v === "unbound") {
        delete window.b_request_video_thumbnail;
        delete window.b_get_video_thumbnail;
        return;
      }
      window.b_request_video_thumbnail = () => {
        setTimeout(() => window.__emit("video_thumbnail_ready", 7, v), 0);
        return Promise.resolve(7);
      };
    }, value);
    const click = async (name) => {
      await page.click(entry("note.txt"));   // a fresh preview each time, even of the same entry
      await page.click(entry(name));
    };

    for (const value of [0, "unbound"]) {
      await port(value);
      await click("clip.mp4");
      await expectPane(page, "msg:Video server unavailable", `video, port ${value}`);
      await click("short.wav");
      await expectPane(page, "msg:Audio server unavailable", `music, port ${value}`);
    }

    await port(media.port);
    // [file, excerpt start in seconds]
    for (const [name, start] of [["long song.wav", 15], ["short.wav", 0]]) {
      await click(name);
      await expectPane(page, "record:" + name, name);
      // The excerpt waits at its start for Play; Pause stops it again.
      await page.waitForSelector("#preview-pane .preview-play:text-is('▶ Play')", { timeout: 15000 });
      assert.deepStrictEqual(await page.evaluate(() => {
        const a = window._previewAudio;
        return [a.paused, document.querySelector("#preview-pane .vinyl").classList.contains("playing")];
      }), [true, false], name + " does not start by itself");
      await page.click("#preview-pane .preview-play");
      await page.waitForFunction((start) => {
        const a = window._previewAudio;
        const time = document.querySelector("#preview-pane .vinyl-time").textContent;
        return a && !a.paused && a.currentTime >= start && a.currentTime < start + 10 && /^\d\.\ds \/ 10s preview$/.test(time) &&
          document.querySelector("#preview-pane .vinyl").classList.contains("playing");
      }, start, { timeout: 15000 });
      assert.strictEqual(await page.textContent("#preview-pane .preview-play"), "❚❚ Pause");
      await page.click("#preview-pane .preview-play");
      await page.waitForFunction(() => window._previewAudio.paused &&
        !document.querySelector("#preview-pane .vinyl").classList.contains("playing") &&
        document.querySelector("#preview-pane .preview-play").textContent === "▶ Play", null, { timeout: 15000 });
      const token = await page.evaluate(() => window.__mediaToken);
      assert.ok(media.requests.includes("/file?path=" + encodeURIComponent(W + "\\" + name) + "&token=" + token), name);
    }
    // Turning the preview off stops the music and empties the pane.
    await turnPreview(page);
    assert.strictEqual(await page.evaluate(() => window._previewAudio || null), null);
    await turnPreview(page);

    await click("noise.mp3");
    await expectPane(page, "msg:💿|Cannot preview this audio|noise.mp3", "undecodable music");
    assert.strictEqual(await page.evaluate(() => window._previewAudio || null), null);
    // Nothing to decode within 8 s.
    await click("stalled.mp3");
    await expectPane(page, "record:stalled.mp3", "waiting for the stalled file");
    await page.waitForFunction(() => !window._previewAudio, null, { timeout: 15000 });
    await expectPane(page, "msg:💿|Cannot preview this file|(unsupported or wrong format)|stalled.mp3", "stalled music");

    // A video the page cannot play falls back to the host's still frame.
    const frame = "data:image/png;base64," + PNG.toString("base64");
    for (const [value, want] of [["", "msg:Preview not available|clip.mp4"], [frame, "img"], ["unbound", "msg:Preview not available"]]) {
      await thumbnail(value);
      await click("clip.mp4");
      await expectPane(page, want, `still frame ${JSON.stringify(value).slice(0, 30)}`);
    }
  } finally {
    await closePage(s);
    media.server.closeAllConnections();
    media.server.close();
  }
});

test("a late answer leaves the newer preview alone", async () => {
  const R = makeTree({ "clip.mp4": "", "note.txt": "newer" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(R));
    await turnPreview(page);
    await page.evaluate(() => {
      window.b_get_video_server_port = () => new Promise((resolve) => { window.__answerPort = resolve; });
    });
    await page.click(entry("clip.mp4"));
    await page.waitForFunction(() => typeof window.__answerPort === "function");
    await page.click(entry("note.txt"));
    await expectPane(page, "text:newer|", "the second entry");
    await page.evaluate(() => window.__answerPort(0));
    await settle(page);
    await expectPane(page, "text:newer|", "after the late port answer");
  } finally {
    await closePage(s);
  }
});
