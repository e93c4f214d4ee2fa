"use strict";
// Pictures drawn from the host's thumbnails, and the shared thumbnail cache they leave behind.
const test = require("node:test");
const assert = require("node:assert");
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, entry } = require("./support/page");

test.after(closeBrowser);

function picture(file, size) {
  execFileSync("convert", ["-size", size, "gradient:orange-navy", file]);
}

// The text fields of a PNG.
function pngText(file) {
  const b = fs.readFileSync(file);
  const out = {};
  for (let at = 8; at + 12 <= b.length;) {
    const len = b.readUInt32BE(at), type = b.toString("latin1", at + 4, at + 8);
    if (type === "tEXt") {
      const data = b.subarray(at + 8, at + 8 + len), nul = data.indexOf(0);
      out[data.toString("latin1", 0, nul)] = data.toString("latin1", nul + 1);
    }
    at += 12 + len;
  }
  return out;
}

function cacheEntry(home, folder, file) {
  const uri = "file://" + file.split("/").map(encodeURIComponent).join("/");
  return path.join(home, ".cache", "thumbnails", folder, crypto.createHash("md5").update(uri).digest("hex") + ".png");
}

// The size of the picture drawn for an entry, once it is a host thumbnail.
function drawnThumb(page, name, cls) {
  return page.waitForFunction(([sel, cls]) => {
    const img = document.querySelector(sel + " img." + cls);
    return img && img.src.startsWith("data:image/png;base64,") && img.complete && img.naturalWidth > 0 &&
      [img.naturalWidth, img.naturalHeight];
  }, [entry(name), cls], { timeout: 60000 }).then((h) => h.jsonValue());
}

test("icon and details views draw the host's thumbnails; the cache holds them and fail entries", async () => {
  const root = makeTree({ "broken.jpg": "no picture in here", "notes.txt": "x" });
  picture(path.join(root, "wide photo.jpg"), "600x400");
  picture(path.join(root, "tall.png"), "200x400");
  picture(path.join(root, "web.webp"), "300x300");
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s, home = s.host.home;
    await go(page, R);
    assert.deepStrictEqual(await drawnThumb(page, "wide photo.jpg", "file-thumb"), [128, 85]);
    assert.deepStrictEqual(await drawnThumb(page, "tall.png", "file-thumb"), [64, 128]);
    assert.deepStrictEqual(await drawnThumb(page, "web.webp", "file-thumb"), [128, 128]);
    // No picture file is loaded into the page whole.
    assert.deepStrictEqual(await page.$$eval("#file-list img", (imgs) => imgs.filter((i) => !i.src.startsWith("data:")).length), 0);

    // The undecodable file keeps its type icon and gets a fail entry.
    await page.waitForFunction(() => __oskeliTest.thumbs.none.size === 1, null, { timeout: 60000 });
    assert.strictEqual(await page.$eval(entry("broken.jpg"), (e) => e.querySelector(".file-icon").textContent), "🖼️");
    assert.ok(fs.existsSync(cacheEntry(home, "fail/oskeli-file-explorer", path.join(root, "broken.jpg"))));
    assert.strictEqual(await page.$eval(entry("notes.txt"), (e) => e.querySelector(".file-icon").textContent), "📄");

    // The entries follow the shared cache's rules: URI, modification time and size of the file.
    const wide = path.join(root, "wide photo.jpg");
    const fields = pngText(cacheEntry(home, "normal", wide));
    const st = fs.statSync(wide);
    assert.strictEqual(fields["Thumb::URI"], "file://" + wide.replace(/ /g, "%20"));
    assert.strictEqual(fields["Thumb::MTime"], String(Math.floor(st.mtimeMs / 1000)));
    assert.strictEqual(fields["Thumb::Size"], String(st.size));

    // A changed file gets a new thumbnail: the live folder lists it again with its new time.
    picture(wide, "100x300");
    const later = new Date(st.mtimeMs + 100000);
    fs.utimesSync(wide, later, later);
    // (The listing may come between the write and the new time: wait for the picture of the
    // file as it stands at the end.)
    const seconds = Math.floor(later.getTime() / 1000);
    assert.deepStrictEqual(await page.waitForFunction(([sel, seconds]) => {
      const img = document.querySelector(sel + " img.file-thumb");
      const got = __oskeliTest.thumbs.got.get(__oskeliTest.entryAtIndex(Number(img && img.closest("[data-index]").getAttribute("data-index"))).path);
      return img && got && got.mtime === seconds && img.src === got.url && img.complete && [img.naturalWidth, img.naturalHeight];
    }, [entry("wide photo.jpg"), seconds], { timeout: 60000 }).then((h) => h.jsonValue()), [43, 128]);
    assert.strictEqual(pngText(cacheEntry(home, "normal", wide))["Thumb::MTime"], String(seconds));

    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    assert.deepStrictEqual(await drawnThumb(page, "tall.png", "details-thumb"), [64, 128]);
  } finally {
    await closePage(s);
  }
});

test("a folder of many pictures gets thumbnails for the entries in view, and for the rest once scrolled to", async () => {
  const root = makeTree({});
  const first = path.join(root, "p000.png");
  picture(first, "64x48");
  for (let i = 1; i < 600; i++) fs.copyFileSync(first, path.join(root, "p" + String(i).padStart(3, "0") + ".png"));
  const R = winPath(root);
  const s = await openApp();
  try {
    const { page } = s;
    await page.evaluate(() => backend.set_sort("name", "asc"));
    await go(page, R);
    await drawnThumb(page, "p000.png", "file-thumb");
    await page.evaluate(() => { __oskeliTest.$("file-list").scrollTop = __oskeliTest.$("file-list").scrollHeight; });
    assert.deepStrictEqual(await drawnThumb(page, "p599.png", "file-thumb"), [64, 48]);
    // Only what was drawn was asked for: far fewer than the whole folder.
    const cached = fs.readdirSync(path.join(s.host.home, ".cache", "thumbnails", "normal")).length;
    assert.ok(cached < 600, `${cached} thumbnails made`);
  } finally {
    await closePage(s);
  }
});

test("entries without a thumbnail show the icon of their kind, drawn in both views", async () => {
  const kinds = {
    "dir/": "folder", "notes.txt": "document", "report.docx": "document", "sheet.xlsx": "spreadsheet",
    "data.csv": "spreadsheet", "slides.pptx": "presentation", "paper.PDF": "pdf", "backup.tar.gz": "archive",
    "song.mp3": "audio", "clip.mkv": "video", "main.cpp": "code", "setup.exe": "executable",
    "face.woff2": "font", "disk.iso": "disk", "broken.png": "picture", "README": "file", "blob.xyz": "file",
  };
  const tree = {};
  for (const n of Object.keys(kinds)) tree[n] = n.endsWith("/") ? {} : "x";
  const R = winPath(makeTree(tree));
  const s = await openApp();
  try {
    const { page } = s;
    for (const view of ["icons", "details"]) {
      await page.evaluate((v) => __oskeliTest.setViewMode(v), view);
      await go(page, R);
      const drawn = await page.$$eval("#file-list [data-path]", (els) => Object.fromEntries(els.map((e) => {
        const icon = e.querySelector(".file-icon, .details-icon");
        const kind = (icon.className.match(/kind-(\S+)/) || [])[1];
        return [e.getAttribute("data-path").split("\\").pop(), [kind, getComputedStyle(icon).backgroundImage.startsWith('url("data:image/svg+xml')]];
      })));
      for (const [n, kind] of Object.entries(kinds)) assert.deepStrictEqual(drawn[n.replace(/\/$/, "")], [kind, true], `${view}: ${n}`);
    }
  } finally {
    await closePage(s);
  }
});

test("videos show a frame in both views; one ffmpeg cannot read keeps its icon", async () => {
  const root = makeTree({ "not a video.mp4": "just text" });
  execFileSync("ffmpeg", ["-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=10:duration=2",
    "-pix_fmt", "yuv420p", path.join(root, "clip.mp4")]);
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    assert.deepStrictEqual(await drawnThumb(page, "clip.mp4", "file-thumb"), [128, 72]);
    assert.ok(fs.existsSync(cacheEntry(s.host.home, "normal", path.join(root, "clip.mp4"))));
    await page.waitForFunction(() => __oskeliTest.thumbs.none.size === 1, null, { timeout: 60000 });
    assert.strictEqual(await page.$eval(entry("not a video.mp4"), (e) => e.querySelector(".file-icon").textContent), "🎬");
    await page.evaluate(() => __oskeliTest.setViewMode("details"));
    assert.deepStrictEqual(await drawnThumb(page, "clip.mp4", "details-thumb"), [128, 72]);
  } finally {
    await closePage(s);
  }
});
