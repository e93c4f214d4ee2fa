"use strict";
// The preview pane against the host's own loopback media server and video thumbnails.
const test = require("node:test");
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir, WINE } = require("./support/harness");
const { winPath, openApp, go, entry, turnPreview } = require("./support/page");

test.after(closeBrowser);

// One second of a 64 x 48 test picture: VP8 in WebM, which the browser plays, and MPEG-4 in AVI,
// which it cannot.
function makeClips() {
  const dir = makeTempDir("oskeli-media-");
  const make = (name, codec) => execFileSync("ffmpeg", ["-loglevel", "error", "-f", "lavfi",
    "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", codec, path.join(dir, name)]);
  make("tiny clip #1.webm", "libvpx");
  make("old camera.avi", "mpeg4");
  return dir;
}

// The program showing the clips' folder with the preview pane on.
async function showClips() {
  const dir = makeClips();
  const s = await openApp();
  try {
    await go(s.page, winPath(dir));
    await turnPreview(s.page);
  } catch (e) {
    await closePage(s);
    throw e;
  }
  return { s, dir };
}

test("media: the preview plays a video from the media server, which serves ranges to the run's token only", async () => {
  const { s, dir } = await showClips();
  const webm = winPath(path.join(dir, "tiny clip #1.webm"));
  try {
    const { page } = s;
    await page.click(entry("tiny clip #1.webm"));
    const playing = await page.waitForFunction(() => {
      const v = document.querySelector("#preview-pane video");
      return v && v.videoWidth > 0 && !v.paused && v.currentTime > 0 &&
        { src: v.src, width: v.videoWidth, height: v.videoHeight };
    }, null, { timeout: 15000 });
    const shown = await playing.jsonValue();
    assert.deepStrictEqual([shown.width, shown.height], [64, 48]);
    // The clip plays without sound, and its button pauses and resumes it.
    assert.strictEqual(await page.evaluate(() => document.querySelector("#preview-pane video").muted), true);
    await page.click("#preview-pane .preview-play:text-is('❚❚ Pause')");
    await page.waitForFunction(() => document.querySelector("#preview-pane video").paused, null, { timeout: 15000 });
    await page.click("#preview-pane .preview-play:text-is('▶ Play')");
    await page.waitForFunction(() => !document.querySelector("#preview-pane video").paused, null, { timeout: 15000 });
    const port = await page.evaluate(() => backend.get_video_server_port());
    assert.ok(port >= 19800 && port <= 19899, String(port));
    assert.ok(shown.src.startsWith(`http://127.0.0.1:${port}/file?path=${encodeURIComponent(webm)}&token=`), shown.src);

    // Seeking asks for byte ranges; without the run's token the same file is refused.
    const outcome = await page.evaluate(async ({ port, p }) => {
      const load = (src) => new Promise((resolve) => {
        const v = document.createElement("video");
        v.muted = true;
        v.onloadedmetadata = () => {
          v.onseeked = () => resolve("seeked to " + v.currentTime.toFixed(1));
          v.currentTime = 0.5;
        };
        v.onerror = () => resolve("refused");
        v.src = src;
      });
      return [await load(__oskeliTest.mediaUrl(port, p)), await load("http://127.0.0.1:" + port + "/file?path=" + encodeURIComponent(p))];
    }, { port, p: webm });
    assert.deepStrictEqual(outcome, ["seeked to 0.5", "refused"]);
  } finally {
    await closePage(s);
  }
});

// Debian has no ffmpeg for Windows, and a Linux program that wine starts is not waited for.
test("media: a video the browser cannot play shows the host's still frame",
  { skip: WINE && "no ffmpeg.exe under wine (wine does not wait for a Linux ffmpeg it starts)" }, async () => {
  const { s } = await showClips();
  try {
    const { page } = s;
    await page.click(entry("old camera.avi"));
    const still = await page.waitForFunction(() => {
      const img = document.querySelector("#preview-pane img");
      return img && img.complete && img.naturalWidth > 0 &&
        { prefix: img.src.slice(0, 23), width: img.naturalWidth, height: img.naturalHeight };
    }, null, { timeout: 15000 });
    assert.deepStrictEqual(await still.jsonValue(), { prefix: "data:image/jpeg;base64,", width: 64, height: 48 });
    assert.strictEqual(await page.evaluate(() => backend.get_video_thumbnail("C:\\no\\such.webm")), "");
  } finally {
    await closePage(s);
  }
});

// Waits for a condition that the page cannot see (a file, a process).
async function until(what, cond) {
  for (const end = Date.now() + 30000; Date.now() < end; await new Promise((r) => setTimeout(r, 20))) {
    if (cond()) return;
  }
  throw new Error("never happened: " + what);
}

const alive = (pid) => { try { process.kill(pid, 0); return true; } catch (e) { return e.code !== "ESRCH"; } };

test("media: the host answers other calls while it makes a still frame, and stops making it when the preview moves on",
  { skip: WINE && "the stand-in ffmpeg is a shell script, which the Windows build never starts" }, async () => {
  const fs = require("node:fs");
  const bin = makeTempDir("oskeli-bin-");
  const pidFile = path.join(bin, "ffmpeg.pid");
  // An ffmpeg that never ends until it is killed.
  fs.writeFileSync(path.join(bin, "ffmpeg"), `#!/bin/sh\necho $$ > '${pidFile}.part'\nmv '${pidFile}.part' '${pidFile}'\nexec sleep 600\n`, { mode: 0o755 });
  const dir = makeTempDir("oskeli-media-");
  fs.writeFileSync(path.join(dir, "broken.mp4"), "these are words, not pictures");
  fs.writeFileSync(path.join(dir, "note.txt"), "a note");
  const s = await openApp({ env: { PATH: bin + ":" + process.env.PATH } });
  try {
    const { page } = s;
    await go(page, winPath(dir));
    await turnPreview(page);
    await page.click(entry("broken.mp4"));
    await until("ffmpeg started", () => fs.existsSync(pidFile));
    const pid = Number(fs.readFileSync(pidFile, "utf8"));
    // Calls are answered while ffmpeg runs.
    assert.strictEqual(await page.evaluate(() => backend.get_version()), "2.0.0");
    assert.deepStrictEqual(await page.evaluate(() => backend.list_directory(__oskeliTest.currentPath).then(() => __oskeliTest.entryCount())), 2);
    assert.ok(alive(pid), "ffmpeg still runs");
    // Another entry: the run is stopped.
    await page.click(entry("note.txt"));
    await page.waitForFunction(() => /a note/.test(document.getElementById("preview-pane").textContent));
    await until("ffmpeg killed", () => !alive(pid));
  } finally {
    await closePage(s);
  }
});
