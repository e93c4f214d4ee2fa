"use strict";
// The page's media elements against the host's loopback media server, and video thumbnails.
const test = require("node:test");
const assert = require("node:assert");
const { execFileSync } = require("node:child_process");
const path = require("node:path");
const { closePage, closeBrowser, makeTempDir } = require("./support/harness");
const { winPath, openApp } = require("./support/page");

test.after(closeBrowser);

// One second of a 64 x 48 test picture, VP8 in WebM: a format the browser plays.
function makeClip() {
  const dir = makeTempDir("oskeli-media-");
  const clip = path.join(dir, "tiny clip #1.webm");
  execFileSync("ffmpeg", ["-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1",
    "-c:v", "libvpx", "-b:v", "200k", clip]);
  return clip;
}

test("media: a video plays and seeks from the media server; a still frame comes from the host", async () => {
  const clip = makeClip();
  const s = await openApp();
  try {
    const { page } = s;
    const result = await page.evaluate(async (p) => {
      const port = await backend.get_video_server_port();
      const v = document.createElement("video");
      v.muted = true;
      document.body.appendChild(v);
      const loaded = new Promise((resolve, reject) => {
        v.onloadedmetadata = resolve;
        v.onerror = () => reject(new Error("video error " + (v.error && v.error.code)));
      });
      v.src = mediaUrl(port, p);
      await loaded;
      const seeked = new Promise((resolve) => { v.onseeked = resolve; });
      v.currentTime = 0.5;
      await seeked;
      const out = { port, width: v.videoWidth, height: v.videoHeight, duration: v.duration, at: v.currentTime };
      v.remove();
      return out;
    }, winPath(clip));
    assert.ok(result.port >= 19800 && result.port <= 19899, JSON.stringify(result));
    assert.deepStrictEqual([result.width, result.height], [64, 48]);
    assert.ok(Math.abs(result.duration - 1) < 0.2, JSON.stringify(result));
    assert.ok(Math.abs(result.at - 0.5) < 0.2, JSON.stringify(result));

    // Without the run's token the server refuses the same file.
    const refused = await page.evaluate(async (p) => {
      const port = await backend.get_video_server_port();
      const v = document.createElement("video");
      return new Promise((resolve) => {
        v.onloadedmetadata = () => resolve("played");
        v.onerror = () => resolve("refused");
        v.src = "http://127.0.0.1:" + port + "/file?path=" + encodeURIComponent(p);
      });
    }, winPath(clip));
    assert.strictEqual(refused, "refused");

    const still = await page.evaluate(async (p) => {
      const url = await backend.get_video_thumbnail(p);
      const img = new Image();
      await new Promise((resolve, reject) => { img.onload = resolve; img.onerror = reject; img.src = url; });
      return { prefix: url.slice(0, 23), width: img.naturalWidth, height: img.naturalHeight };
    }, winPath(clip));
    assert.deepStrictEqual(still, { prefix: "data:image/jpeg;base64,", width: 64, height: 48 });
    assert.strictEqual(await page.evaluate(() => backend.get_video_thumbnail("C:\\no\\such.webm")), "");
  } finally {
    await closePage(s);
  }
});
