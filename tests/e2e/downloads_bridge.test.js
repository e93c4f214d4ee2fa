// The download methods through the real program in browser mode: a segmented download from a
// loopback server completes byte-exact, a paused one resumes after the program restarts, and one
// whose program was killed resumes near where it was.
const { test } = require('node:test');
const assert = require('node:assert');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { chromium } = require('playwright-core');
const { startRangeServer } = require('./support/range_server');
const { until } = require('./support/until');

const BIN = process.env.OSKELI_BIN;

async function startProgram(home) {
  const proc = spawn(BIN, ['--serve'], { env: { ...process.env, USERPROFILE: home, DISPLAY: '' } });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /(http:\/\/127\.0\.0\.1:\d+\/\?token=\w+)/.exec(out);
      if (m) resolve(m[1]);
    });
    proc.on('exit', () => reject(new Error('program ended: ' + out)));
  });
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.backend && window.backend.get_downloads);
  await page.evaluate(() => {
    window.__got = [];
    for (const s of ['downloads_list_updated', 'download_progress', 'download_complete', 'error_toast'])
      window.backend[s].connect((...args) => window.__got.push([s, ...args]));
  });
  return {
    page,
    async kill() {
      const ended = new Promise((r) => proc.once('exit', r));
      proc.kill('SIGKILL');
      await ended;
      await browser.close();
      this.stop = async () => {};  // already gone
    },
    async stop() {
      await browser.close();
      proc.kill('SIGTERM');
      await new Promise((r) => proc.once('exit', r));
    },
  };
}

const winPath = (p) => 'C:' + p.replace(/\//g, '\\');
const sha = (b) => crypto.createHash('sha256').update(b).digest('hex');

test('a download completes through the bridge', { skip: !BIN }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'oskeli-e2e-'));
  const payload = crypto.randomBytes(9 * 1048576);
  const server = await startRangeServer(payload);
  const app = await startProgram(home);
  try {
    const url = `http://127.0.0.1:${server.address().port}/a.bin`;
    await app.page.evaluate(([u, f]) => window.backend.start_external_download_fast(u, 'a.bin', f),
      [url, winPath(path.join(home, 'dl'))]);
    await app.page.waitForFunction(() => window.__got.some((s) => s[0] === 'download_complete'), null, { timeout: 20000 });
    const done = await app.page.evaluate(() => window.__got.find((s) => s[0] === 'download_complete'));
    assert.strictEqual(done[2], 'completed');
    assert.strictEqual(done[3], 'a.bin');
    assert.strictEqual(sha(fs.readFileSync(path.join(home, 'dl', 'a.bin'))), sha(payload));
    await app.page.evaluate(() => window.backend.get_downloads());
    const rows = await app.page.evaluate(() => JSON.parse(window.__got.filter((s) => s[0] === 'downloads_list_updated').pop()[1]));
    assert.deepStrictEqual(rows.map((r) => [r.name, r.status]), [['a.bin', 'completed']]);
  } finally {
    await app.stop();
    server.close();
    fs.rmSync(home, { recursive: true, force: true });
  }
});

test('a paused download resumes after a restart', { skip: !BIN }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'oskeli-e2e-'));
  const payload = crypto.randomBytes(10 * 1048576);
  const slow = await startRangeServer(payload, { delayMs: 40 });
  const folder = winPath(path.join(home, 'dl'));
  let app = await startProgram(home);
  try {
    const url = `http://127.0.0.1:${slow.address().port}/b.bin`;
    await app.page.evaluate(([u, f]) => window.backend.start_external_download_fast(u, 'b.bin', f), [url, folder]);
    await app.page.waitForFunction(() => window.__got.some((s) => s[0] === 'download_progress' && s[7] > 1048576), null, { timeout: 20000 });
    const id = await app.page.evaluate(() => window.__got.find((s) => s[0] === 'download_progress')[1]);
    await app.page.evaluate((i) => window.backend.pause_download(i), id);
    await app.page.waitForFunction(() => {
      const lists = window.__got.filter((s) => s[0] === 'downloads_list_updated');
      return lists.length && JSON.parse(lists.pop()[1]).some((r) => r.status === 'paused');
    });
    // The run saves the resume file as it stops: then it records at least the bytes last reported.
    const reported = await app.page.evaluate(() => Math.max(...window.__got.filter((s) => s[0] === 'download_progress').map((s) => s[7])));
    const partFile = path.join(home, 'dl', 'b.bin.oskdl');
    const recorded = () => {
      try { return JSON.parse(fs.readFileSync(partFile, 'utf8')).segs.reduce((n, g) => n + g.done, 0); } catch (e) { return 0; }
    };
    await until(() => recorded() >= reported, 'the resume file records the bytes reported before the pause');
    await app.stop();
    const part = JSON.parse(fs.readFileSync(partFile, 'utf8'));
    assert.strictEqual(part.url, url);
    assert.strictEqual(part.total, payload.length);
    assert.strictEqual(part.segs.length, 4);

    app = await startProgram(home);
    await app.page.evaluate(([u, f]) => window.backend.start_external_download_fast(u, 'b.bin', f), [url, folder]);
    await app.page.waitForFunction(() => window.__got.some((s) => s[0] === 'download_complete'), null, { timeout: 30000 });
    assert.strictEqual(sha(fs.readFileSync(path.join(home, 'dl', 'b.bin'))), sha(payload));
    assert.ok(!fs.existsSync(path.join(home, 'dl', 'b.bin.oskdl')));
  } finally {
    await app.stop();
    slow.close();
    fs.rmSync(home, { recursive: true, force: true });
  }
});

test('a download whose program is killed resumes near where it was', { skip: !BIN }, async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'oskeli-e2e-'));
  const payload = crypto.randomBytes(20 * 1048576);
  const slow = await startRangeServer(payload, { delayMs: 80 });
  const folder = winPath(path.join(home, 'dl'));
  const partFile = path.join(home, 'dl', 'k.bin.oskdl');
  const doneIn = (part) => part.segs.reduce((n, s) => n + s.done, 0);
  const readPart = () => {
    try { return JSON.parse(fs.readFileSync(partFile, 'utf8')); } catch { return null; }
  };
  let app = await startProgram(home);
  try {
    const url = `http://127.0.0.1:${slow.address().port}/k.bin`;
    await app.page.evaluate(([u, f]) => window.backend.start_external_download_fast(u, 'k.bin', f), [url, folder]);
    // The resume file records progress while the transfer runs (no pause, no end of the run).
    const deadline = Date.now() + 20000;
    while (!(readPart() && doneIn(readPart()) > 0) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    await app.kill();
    const part = readPart();
    assert.ok(part && doneIn(part) > 0, 'no progress saved before the kill');
    const had = doneIn(part);
    assert.ok(had < payload.length);

    slow.delayMs = 0;
    slow.requests.length = 0;
    app = await startProgram(home);
    await app.page.evaluate(([u, f]) => window.backend.start_external_download_fast(u, 'k.bin', f), [url, folder]);
    await app.page.waitForFunction(() => window.__got.some((s) => s[0] === 'download_complete'), null, { timeout: 30000 });
    assert.strictEqual(sha(fs.readFileSync(path.join(home, 'dl', 'k.bin'))), sha(payload));
    // Only what the resume file did not hold was fetched again: every request lies within a
    // range's missing bytes, and together they ask for each missing byte. A range split in flight,
    // or a slow request sent again from where it stood, overlaps the request it came from, so the
    // bytes are counted once each.
    const spans = [];
    for (const r of slow.requests.filter((q) => q.method === 'GET' && q.range !== 'bytes=0-0')) {
      const [from, to] = /^bytes=(\d+)-(\d+)$/.exec(r.range).slice(1).map(Number);
      assert.ok(part.segs.some((s) => s.start + s.done <= from && to <= s.end), r.range);
      spans.push([from, to + 1]);
    }
    spans.sort((a, b) => a[0] - b[0]);
    let fetched = 0, reach = 0;
    for (const [from, to] of spans) {
      if (to > reach) fetched += to - Math.max(from, reach);
      reach = Math.max(reach, to);
    }
    assert.strictEqual(fetched, payload.length - had);
  } finally {
    await app.stop();
    slow.close();
    fs.rmSync(home, { recursive: true, force: true });
  }
});
