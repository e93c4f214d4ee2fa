// Starts the real executable in browser mode with a temporary home folder and drives Debian's
// Chromium against it with playwright-core.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { chromium } = require("playwright-core");

const BIN = process.env.OSKELI_BIN || path.resolve(__dirname, "../../../build/oskeli-file-explorer");
// OSKELI_WINE set: BIN is the Windows executable, run under wine in the prefix the environment
// names. Wine maps the Linux root to drive Z: and sets USERPROFILE itself, so the host's profile
// folder is given as OSKELI_PROFILE.
const WINE = Boolean(process.env.OSKELI_WINE);
const driveForm = (native) => (WINE ? "Z:" : "C:") + native.replace(/\//g, "\\");

const CHROMIUM_ARGS = [
  "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
];

function makeTempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Starts the host. Options: args (page arguments), home (profile folder; a new temporary one by
// default), env (extra environment), tmp (TMPDIR for the host), commandLine (under wine, in place
// of args: the text after "--serve" on the program's command line exactly as the shell writes it,
// which the helper raw_launch.exe beside the program hands to it unchanged).
// Resolves { proc, url, port, token, home, tmp, output(), exited, stop() }.
function startHost(opts = {}) {
  const home = opts.home || makeTempDir("oskeli-home-");
  const tmp = opts.tmp || makeTempDir("oskeli-tmp-");
  const env = Object.assign({}, process.env, {
    USERPROFILE: home, HOME: home, TMPDIR: tmp,
    XDG_CONFIG_HOME: path.join(home, ".config"), XDG_DATA_HOME: path.join(home, ".local/share"),
    XDG_CACHE_HOME: path.join(home, ".cache"),
    // The update check never leaves the machine: a loopback port where nothing listens.
    OSKELI_UPDATE_URL: "http://127.0.0.1:9/app/oskeli-file-explorer",
    // The name index covers the temporary home folder only, not the machine's drives.
    OSKELI_INDEX_DRIVES: "0",
  }, WINE ? { OSKELI_PROFILE: driveForm(home) } : {}, opts.env || {});
  // Wine finds its running server through TMPDIR: another one would start a server of its own,
  // without the prefix's drives. The program's temporary folder is then the prefix's.
  if (WINE) { if (process.env.TMPDIR) env.TMPDIR = process.env.TMPDIR; else delete env.TMPDIR; }
  // Wine's shell moves deleted items to the desktop's trash of XDG_DATA_HOME, but only into one
  // that exists.
  if (WINE) for (const d of ["files", "info"]) fs.mkdirSync(path.join(env.XDG_DATA_HOME, "Trash", d), { recursive: true });
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  // OSKELI_FRAMED set: browser mode over the WebView2 window's message frames.
  const serve = process.env.OSKELI_FRAMED ? "--serve-framed" : "--serve";
  const argv = [serve, ...(opts.args || [])];
  if (WINE && opts.commandLine !== undefined) env.OSKELI_COMMAND_LINE = `"${driveForm(BIN)}" ${serve} ${opts.commandLine}`;
  const proc = !WINE ? spawn(BIN, argv, { env, stdio: ["ignore", "pipe", "pipe"] })
    : opts.commandLine !== undefined ? spawn("wine", [path.join(path.dirname(BIN), "raw_launch.exe")], { env, stdio: ["ignore", "pipe", "pipe"] })
    : spawn("wine", [BIN, ...argv], { env, stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  const exited = new Promise((resolve) => proc.on("exit", (code, signal) => resolve({ code, signal })));
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("host did not print its URL:\n" + out)), 15000);
    proc.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{32})/);
      if (m) {
        clearTimeout(timer);
        resolve({
          proc, url: m[0], port: Number(m[1]), token: m[2], home, tmp, exited,
          output: () => out,
          stop: async () => {
            if (proc.exitCode === null && proc.signalCode === null) proc.kill("SIGTERM");
            await exited;
          },
        });
      }
    });
    proc.stderr.on("data", (d) => { out += d; });
    proc.on("exit", () => reject(new Error("host exited early:\n" + out)));
  });
}

let browserPromise = null;
function browser() {
  if (!browserPromise) {
    browserPromise = chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: CHROMIUM_ARGS });
  }
  return browserPromise;
}

async function closeBrowser() {
  if (browserPromise) {
    const b = await browserPromise;
    browserPromise = null;
    await b.close();
  }
}

// Opens the host's page; resolves { host, page, context, logs }. `logs` collects console lines.
async function openPage(opts = {}) {
  const host = await startHost(opts);
  const b = await browser();
  const context = await b.newContext({ viewport: opts.viewport || { width: 1280, height: 820 } });
  const page = await context.newPage();
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  await page.goto(host.url);
  return { host, page, context, logs };
}

async function closePage(session) {
  await session.context.close();
  await session.host.stop();
}

module.exports = { BIN, WINE, driveForm, startHost, openPage, closePage, closeBrowser, makeTempDir };
