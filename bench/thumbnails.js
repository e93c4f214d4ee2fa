// Times thumbnails of a folder of camera pictures in the icon view, through browser mode in
// Chromium: from navigateTo to every picture tile of the first screen drawn with its host
// thumbnail, from a cold thumbnail cache (emptied before the round) and a warm one, in
// interleaved rounds. Peers for the decoding cost: gdk-pixbuf-thumbnailer and vipsthumbnail on
// the first screen's pictures, one process per picture, as many at once as the host has workers.
// The pictures are hard links to one JPEG made by ImageMagick: each has its own path (and so its
// own thumbnail), and the disk cache holds the bytes for every round alike.
// With KIND "video" the folder holds videos (one ten-second H.264 clip of WxH made by ffmpeg,
// hard-linked), each shown by a frame the host has ffmpeg make; the peer is ffmpeg itself making
// the same frame. Then, in both kinds, the scrolling frame rate through the whole folder while the
// pictures arrive behind, and the web process's memory (the largest renderer's VmRSS) after
// scrolling with thumbnails and, in a fresh page, with the host's thumbnails turned off.
// Run by hand after a build:  node bench/thumbnails.js [pictures] [WxH] [rounds] [picture|video]
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync, spawn } = require("node:child_process");
const { openPage, closePage, closeBrowser, makeTempDir } = require("../tests/e2e/support/harness");
const { winPath, settle } = require("../tests/e2e/support/page");
const { median, span } = require("./support/side_by_side");
const { scrollFps } = require("./support/large_folder");

const N = Number(process.argv[2] || 1000);
const SIZE = process.argv[3] || "6000x4000";
const ROUNDS = Number(process.argv[4] || 5);
const KIND = process.argv[5] || "picture";
const WORKERS = Math.min(4, os.availableParallelism ? os.availableParallelism() : os.cpus().length);

function makePictures() {
  const root = makeTempDir("oskeli-thumbs-");
  const folder = path.join(root, "photos");
  fs.mkdirSync(folder);
  const video = KIND === "video";
  const first = path.join(root, video ? "clip.mp4" : "camera.jpg");
  if (video) {
    execFileSync("ffmpeg", ["-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", `testsrc2=size=${SIZE.replace("x", "x")}:rate=25:duration=10`,
      "-c:v", "libx264", "-pix_fmt", "yuv420p", first]);
  } else {
    // Noise blurred a little compresses like a photograph, unlike a smooth gradient.
    execFileSync("convert", ["-size", SIZE, "xc:", "+noise", "Random", "-blur", "0x2", "-quality", "90", first]);
  }
  const ending = video ? ".mp4" : ".jpg";
  for (let i = 0; i < N; i++) fs.linkSync(first, path.join(folder, (video ? "VID_" : "IMG_") + String(i).padStart(5, "0") + ending));
  return { root, folder };
}

// Runs `cmd(file)` for each file, `WORKERS` processes at once; the wall time in ms.
async function peer(files, cmd) {
  const t0 = process.hrtime.bigint();
  let next = 0;
  async function lane() {
    while (next < files.length) {
      const [prog, ...args] = cmd(files[next++]);
      await new Promise((resolve, reject) => spawn(prog, args, { stdio: "ignore" }).on("exit", (c) => (c === 0 ? resolve() : reject(new Error(prog + " failed")))));
    }
  }
  await Promise.all(Array.from({ length: WORKERS }, lane));
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

// Waits until the host has stopped writing thumbnails (the pictures it was making when the
// page moved on are finished, not dropped).
async function hostIdle(cache) {
  const count = () => (fs.existsSync(path.join(cache, "normal")) ? fs.readdirSync(path.join(cache, "normal")).length : 0);
  for (let last = -1, now = count(); now !== last; last = now, now = count()) await new Promise((r) => setTimeout(r, 500));
}

// From navigateTo to every picture tile on screen showing its host thumbnail; resolves the ms
// and the count of tiles on screen.
function timeFirstScreen(page, folder) {
  return page.evaluate((folder) => new Promise((resolve) => {
    const t0 = performance.now();
    __oskeliTest.navigateTo(folder);
    function check() {
      const view = __oskeliTest.$("file-list").getBoundingClientRect();
      const tiles = Array.from(document.querySelectorAll("#file-list .file-item")).filter((el) => {
        const b = el.getBoundingClientRect();
        return b.bottom > view.top && b.top < view.bottom;
      });
      const done = tiles.length > 0 && tiles.every((el) => {
        const img = el.querySelector("img.file-thumb");
        return img && img.src.startsWith("data:") && img.complete && img.naturalWidth > 0;
      });
      if (done) resolve({ ms: performance.now() - t0, tiles: tiles.length });
      else requestAnimationFrame(check);
    }
    requestAnimationFrame(check);
  }), folder);
}

// The resident memory of the largest renderer process of the browser this script runs, in MB.
async function rendererRssMb() {
  const kids = (pid) => {
    try { return fs.readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number); } catch (e) { return []; }
  };
  const all = [];
  // The browser this script started, and everything below it.
  for (let todo = [process.pid]; todo.length;) { const p = todo.pop(); all.push(p); todo.push(...kids(p)); }
  let most = 0;
  for (const p of all) {
    try {
      if (!fs.readFileSync(`/proc/${p}/cmdline`, "utf8").includes("--type=renderer")) continue;
      const kb = Number((/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${p}/status`, "utf8")) || [0, 0])[1]);
      most = Math.max(most, kb / 1024);
    } catch (e) { /* gone */ }
  }
  return most;
}

// Opens the folder in a fresh page (the host's thumbnails on, or turned off: the page then shows
// icons for videos and loads the picture files itself), scrolls it through and reads the memory.
async function scrollAndMemory(folder) {
  const result = {};
  for (const on of [true, false]) {
    const s = await openPage();
    try {
      const { page } = s;
      await page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; });
      if (!on) await page.evaluate(() => { delete backend.request_thumbnails; });
      await page.evaluate(() => { backend.set_sort("name", "asc"); __oskeliTest.setViewMode("icons"); });
      await page.evaluate((p) => __oskeliTest.navigateTo(p), winPath(folder));
      await settle(page);
      const f = await scrollFps(page, 4);
      await page.evaluate(() => new Promise((r) => setTimeout(r, 1000)));
      result[on ? "on" : "off"] = Object.assign(f, { rssMb: await rendererRssMb() });
    } finally {
      await closePage(s);
    }
  }
  return result;
}

(async () => {
  const { root, folder } = makePictures();
  const s = await openPage();
  const cache = path.join(s.host.home, ".cache", "thumbnails");
  const out = makeTempDir("oskeli-thumbs-peer-");
  const cold = [], warm = [], gdk = [], vips = [];
  let tiles = 0;
  try {
    const { page } = s;
    await page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; });
    await page.evaluate(() => { backend.set_sort("name", "asc"); __oskeliTest.setViewMode("icons"); });
    await settle(page);
    // Between timings the page shows an empty folder, so the host has nothing left to make.
    const empty = path.join(root, "empty");
    fs.mkdirSync(empty);
    const elsewhere = winPath(empty);
    const firstScreen = () => fs.readdirSync(folder).sort().slice(0, tiles).map((n) => path.join(folder, n));
    for (let r = 0; r < ROUNDS; r++) {
      for (const list of [cold, warm]) {
        await page.evaluate((p) => __oskeliTest.navigateTo(p), elsewhere);
        await settle(page);
        await hostIdle(cache);
        if (list === cold) fs.rmSync(cache, { recursive: true, force: true });
        const t = await timeFirstScreen(page, winPath(folder));
        list.push(t.ms);
        tiles = t.tiles;
      }
      if (KIND === "video") {
        gdk.push(await peer(firstScreen(), (f) => ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-ss", "1", "-i", f, "-frames:v", "1",
          "-vf", "scale=128:128:force_original_aspect_ratio=decrease", path.join(out, path.basename(f) + ".png")]));
      } else {
        gdk.push(await peer(firstScreen(), (f) => ["gdk-pixbuf-thumbnailer", "-s", "128", f, path.join(out, path.basename(f) + ".png")]));
        vips.push(await peer(firstScreen(), (f) => ["vipsthumbnail", f, "-s", "128", "-o", path.join(out, "%s.png")]));
      }
    }
  } finally {
    await closePage(s);
  }
  let memory;
  try {
    memory = await scrollAndMemory(folder);
  } finally {
    await closeBrowser();
    fs.rmSync(root, { recursive: true, force: true });
    fs.rmSync(out, { recursive: true, force: true });
  }
  const line = (label, v) => console.log(`${label}: median ${median(v).toFixed(1)} ms (${span(v)}), ${(median(v) / tiles).toFixed(1)} ms per picture`);
  console.log(`${N} ${KIND}s of ${SIZE}, ${tiles} on the first screen, ${WORKERS} at once, ${ROUNDS} rounds`);
  line("first screen, cold cache", cold);
  line("first screen, warm cache", warm);
  line(KIND === "video" ? "peer ffmpeg, one frame" : "peer gdk-pixbuf-thumbnailer", gdk);
  if (vips.length) line("peer vipsthumbnail", vips);
  console.log(`scrolling the whole folder (warm cache): ${memory.on.fps.toFixed(1)} frames/s, p95 frame ${memory.on.p95FrameMs.toFixed(1)} ms`);
  console.log(`web process memory after scrolling: with thumbnails ${memory.on.rssMb.toFixed(0)} MB, without ${memory.off.rssMb.toFixed(0)} MB ` +
    `(${(memory.on.rssMb / memory.off.rssMb).toFixed(2)}x)`);
})();
