"use strict";
// Browser mode under hostile input: files served as pictures never run as pages, the picture route
// never holds up calls, every call frame is answered, and a second window's host ends with its
// page.
const test = require("node:test");
const assert = require("node:assert");
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const { openPage, closePage, closeBrowser } = require("./support/harness");

test.after(closeBrowser);

function winPath(p) { return "C:" + p.replace(/\//g, "\\"); }
function pictureUrl(host, file) {
  return `http://127.0.0.1:${host.port}/file?token=${host.token}&path=${encodeURIComponent(winPath(file))}`;
}

// Resolves { status, headers, res } once the head has arrived; the body is left unread.
function getHead(url) {
  return new Promise((resolve, reject) => {
    const req = http.get(url, (res) => resolve({ status: res.statusCode, headers: res.headers, res }));
    req.on("error", reject);
  });
}
function drain(res) {
  return new Promise((resolve, reject) => {
    let n = 0;
    res.on("data", (d) => { n += d.length; });
    res.on("end", () => resolve(n));
    res.on("error", reject);
    res.resume();
  });
}

async function waitFor(check, what, timeoutMs = 30000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const v = check();
    if (v) return v;
    if (Date.now() > until) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const EVIL_SVG = `<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
<rect width="16" height="16" fill="#0a0"/>
<script>
document.documentElement.setAttribute("data-ran", "1");
var t = new URLSearchParams(location.search).get("token");
var ws = new WebSocket("ws://" + location.host + "/ws?token=" + t);
ws.onopen = function () { ws.send(JSON.stringify({ id: 1, name: "b_create_file_check", args: [HOME, "pwned.txt"] })); };
</script></svg>`;

test("files served as pictures never run as pages; pictures still show in img", async () => {
  const s = await openPage();
  const { host, page, context } = s;
  try {
    const svg = path.join(host.home, "evil.svg");
    const png = path.join(host.home, "evil.png");
    fs.writeFileSync(svg, EVIL_SVG.replace("HOME", JSON.stringify(winPath(host.home))));
    fs.writeFileSync(png, "<html><body><script>document.documentElement.setAttribute('data-ran','1')</script></body></html>");

    for (const [file, type] of [[svg, "image/svg+xml"], [png, "image/png"]]) {
      const head = await getHead(pictureUrl(host, file));
      head.res.resume();
      assert.strictEqual(head.status, 200);
      assert.strictEqual(head.headers["content-type"], type);
      assert.strictEqual(head.headers["x-content-type-options"], "nosniff");
      assert.match(head.headers["content-security-policy"], /^sandbox; default-src 'none'/);

      // Opened as a page of its own: its script never runs.
      const tab = await context.newPage();
      await tab.goto(pictureUrl(host, file));
      const html = await tab.content();
      assert.ok(!html.includes('data-ran="1"'), file + " ran script");
      await tab.close();
    }
    assert.ok(!fs.existsSync(path.join(host.home, "pwned.txt")));

    // The page document has its own policy: scripts only with this answer's nonce.
    const doc = await getHead(host.url);
    doc.res.resume();
    assert.match(doc.headers["content-security-policy"], /script-src 'nonce-[0-9a-f]{32}'/);
    assert.match(doc.headers["content-security-policy"], /default-src 'none'/);
    const injected = await page.evaluate(() => {
      const d = document.createElement("div");
      d.innerHTML = '<img src="x:" onerror="window.__injected = 1">';
      document.body.appendChild(d);
      return new Promise((r) => d.firstChild.addEventListener("error", () => r(window.__injected === 1)));
    });
    assert.strictEqual(injected, false, "markup put into the page runs no script");

    const widths = await page.evaluate(async ([a, b]) => {
      const load = (src) => new Promise((r) => {
        const i = new Image();
        i.onload = () => r(i.naturalWidth);
        i.onerror = () => r(-1);
        i.src = src;
      });
      return [await load(__oskeliTest.localFileUrl(a)), await load(__oskeliTest.localFileUrl(b))];
    }, [winPath(svg), winPath(path.join(__dirname, "../../resources/icons/oskeli-16.png"))]);
    assert.deepStrictEqual(widths, [16, 16]);
  } finally {
    await closePage(s);
  }
});

test("pipes and oversized pictures are refused, large ones stream while calls are answered", async () => {
  const s = await openPage();
  const { host, page } = s;
  try {
    await page.waitForFunction(() => window.backend && typeof window.b_get_version === "function");
    const fifo = path.join(host.home, "pipe.png");
    execFileSync("mkfifo", [fifo]);
    const huge = path.join(host.home, "huge.png");
    fs.writeFileSync(huge, "");
    fs.truncateSync(huge, 1024 * 1024 * 1024);
    const large = path.join(host.home, "large.png");
    fs.writeFileSync(large, "");
    fs.truncateSync(large, 200 * 1024 * 1024);

    const relative = `http://127.0.0.1:${host.port}/file?token=${host.token}&path=huge.png`;
    for (const url of [pictureUrl(host, fifo), pictureUrl(host, huge), relative]) {
      const r = await getHead(url);
      r.res.resume();
      assert.strictEqual(r.status, 404, url);
      assert.strictEqual(await page.evaluate(() => backend.get_version()), "2.0.0");
    }
    const bad = await getHead(`http://127.0.0.1:${host.port}/file?token=${host.token}&path=${encodeURIComponent(winPath(large))}%00`);
    bad.res.resume();
    assert.strictEqual(bad.status, 404);

    // Two large pictures whose bodies nobody reads yet: calls keep being answered meanwhile.
    const pending = [await getHead(pictureUrl(host, large)), await getHead(pictureUrl(host, large))];
    for (const p of pending) p.res.pause();
    const versions = await page.evaluate(async () => {
      const out = [];
      for (let i = 0; i < 10; i++) out.push(await backend.get_version());
      return out;
    });
    assert.deepStrictEqual(versions, Array(10).fill("2.0.0"));
    for (const p of pending) assert.strictEqual(await drain(p.res), 200 * 1024 * 1024);
  } finally {
    await closePage(s);
  }
});

test("every call frame is answered: surrogates, invalid UTF-8, deep nesting, unknown names", async () => {
  const s = await openPage();
  const { host, page } = s;
  try {
    await page.waitForFunction(() => window.backend && typeof window.b_get_version === "function");
    const r = await page.evaluate(async () => {
      const token = new URLSearchParams(location.search).get("token");
      const ws = new WebSocket("ws://" + location.host + "/ws?token=" + token);
      ws.binaryType = "arraybuffer";
      const replies = {};
      let closed = null;
      const waiters = [];
      ws.onmessage = (ev) => {
        const text = new TextDecoder().decode(ev.data);
        if (text[0] !== "r") return;
        const m = JSON.parse(text.slice(1));
        replies[m.id] = m;
        waiters.forEach((w) => w());
      };
      ws.onclose = (ev) => { closed = ev.code; waiters.forEach((w) => w()); };
      await new Promise((res) => { ws.onopen = res; });
      const until = (cond) => new Promise((res) => {
        const check = () => { if (cond()) res(); };
        waiters.push(check);
        check();
      });
      const bytes = (text) => new TextEncoder().encode(text);
      ws.send(JSON.stringify({ id: 1, name: "b_set_theme", args: ["\ud800"] }));
      ws.send(JSON.stringify({ id: 2, name: "b_rename_file", args: ["a\udc00", "b"] }));
      const bad = bytes('{"id":3,"name":"b_set_theme","args":["x"]}');
      bad[bad.length - 5] = 0xff;  // the "x" becomes a byte that is no UTF-8
      ws.send(bad);
      ws.send('{"id":4,"name":"b_paste_files","args":' + "[".repeat(60000) + "]".repeat(60000) + "}");
      ws.send(JSON.stringify({ id: 5, name: "b_no_such_method", args: [] }));
      ws.send(JSON.stringify({ id: 6, name: "b_get_version", args: [] }));
      ws.send('{"id":7,"name":"b_get_version","args":[');
      await until(() => Object.keys(replies).length === 7);
      // A frame that names no id cannot be answered: the socket is closed instead.
      ws.send("no call at all");
      await until(() => closed !== null);

      const out = { replies, closed };
      // A call over the socket's message limit fails alone; the socket stays.
      try { await backend.set_clipboard_text("x".repeat(65 * 1024 * 1024)); out.tooLarge = "resolved"; } catch (e) { out.tooLarge = e.message; }
      // The page's own bridge keeps working, and its promises settle for the same bad input.
      try { await backend.set_theme("\ud800"); out.surrogate = "resolved"; } catch (e) { out.surrogate = e.message; }
      out.version = await backend.get_version();
      return out;
    });
    const errors = Object.fromEntries(Object.values(r.replies).map((m) => [m.id, m.error || m.result]));
    assert.deepStrictEqual(errors, {
      1: "malformed call", 2: "malformed call", 3: "malformed call", 4: "malformed call",
      5: "unknown method", 6: "2.0.0", 7: "malformed call",
    });
    assert.strictEqual(r.closed, 1008);
    assert.strictEqual(r.surrogate, "malformed call");
    assert.strictEqual(r.tooLarge, "call too large");
    assert.strictEqual(r.version, "2.0.0");

    // The host still lists folders.
    fs.mkdirSync(path.join(host.home, "after"));
    fs.writeFileSync(path.join(host.home, "after", "one.txt"), "1");
    const names = await page.evaluate(async (folder) => {
      const got = new Promise((res) => backend.directory_listing.connect((text) => res(JSON.parse(text).map((e) => e.name))));
      await backend.list_directory(folder);
      return got;
    }, winPath(path.join(host.home, "after")));
    assert.deepStrictEqual(names, ["one.txt"]);
  } finally {
    await closePage(s);
  }
});

function processesWith(marker) {
  const pids = [];
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const cmd = fs.readFileSync(`/proc/${name}/cmdline`, "utf8");
      const state = fs.readFileSync(`/proc/${name}/stat`, "utf8").replace(/^.*\) /, "")[0];
      if (cmd.includes(marker) && state !== "Z") pids.push(Number(name));
    } catch (e) { /* ended meanwhile */ }
  }
  return pids;
}

test("open_in_new_window in browser mode: the second host prints its URL and ends with its page", async () => {
  const s = await openPage();
  const { host, page, context } = s;
  const folder = path.join(host.home, "second window");
  fs.mkdirSync(folder);
  try {
    await page.waitForFunction(() => window.backend && typeof window.b_open_in_new_window === "function");
    await page.evaluate((f) => backend.open_in_new_window(f), winPath(folder));
    const urls = () => host.output().match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}/g) || [];
    await waitFor(() => urls().length >= 2, "the second URL");
    const second = urls()[1];
    assert.notStrictEqual(second, host.url);
    const pids = await waitFor(() => { const p = processesWith(winPath(folder)); return p.length ? p : null; }, "the second host");
    assert.strictEqual(pids.length, 1);

    const tab = await context.newPage();
    await tab.goto(second);
    assert.deepStrictEqual(await tab.evaluate(() => window._pendingArgs), [winPath(folder)]);
    await tab.waitForFunction(() => window.backend && typeof window.b_get_version === "function");
    assert.strictEqual(await tab.evaluate(() => backend.get_version()), "2.0.0");
    await tab.close();
    // With its page gone, the second host ends by itself; nothing is left behind.
    await waitFor(() => processesWith(winPath(folder)).length === 0, "the second host to end");
    assert.strictEqual(await page.evaluate(() => backend.get_version()), "2.0.0", "the first host stays");
  } finally {
    for (const pid of processesWith(winPath(folder))) process.kill(pid, "SIGTERM");
    await closePage(s);
  }
});
