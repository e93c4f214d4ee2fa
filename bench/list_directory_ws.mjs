// list_directory through browser mode, as the page calls it, against `find DIR -printf` (one status
// call per entry, as the listing makes) and `LC_ALL=C ls -l`; warm cache, interleaved in the same
// run. Times from sending the call on the WebSocket to the arrival of the listing's first part
// (what the page can draw first) and of its whole text (a large listing comes in parts: "p"
// frames, then the last one, "e"; a small one in one "t" frame).
//   node --experimental-websocket bench/list_directory_ws.mjs NATIVE_FOLDER [ROUNDS=7]
// OSKELI_BIN: the executable (default build/oskeli-file-explorer); CPUS=0,1 pins the host and the
// tools compared to those cores.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const folder = process.argv[2];
const rounds = Number(process.argv[3] || 7);
if (!folder) {
  console.error("usage: list_directory_ws.mjs NATIVE_FOLDER [ROUNDS]");
  process.exit(2);
}
const bin = process.env.OSKELI_BIN || "build/oskeli-file-explorer";
const home = mkdtempSync(join(tmpdir(), "oskeli-bench-home-"));
const pin = (cmd, args) => (process.env.CPUS ? ["taskset", ["-c", process.env.CPUS, cmd, ...args]] : [cmd, args]);
const host = spawn(...pin(bin, ["--serve"]), { env: { ...process.env, USERPROFILE: home, HOME: home }, stdio: ["ignore", "pipe", "inherit"] });

const url = await new Promise((resolve, reject) => {
  let out = "";
  host.stdout.on("data", (d) => {
    out += d;
    const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]+)/);
    if (m) resolve(m);
  });
  host.on("exit", () => reject(new Error("host exited")));
});
const [, port, token] = url;
const ws = new WebSocket(`ws://127.0.0.1:${port}/ws?token=${token}`, { headers: { Origin: `http://127.0.0.1:${port}` } });
ws.binaryType = "arraybuffer";  // the host sends UTF-8 in binary frames
const decoder = new TextDecoder();
await new Promise((resolve, reject) => {
  ws.onopen = resolve;
  ws.onerror = reject;
});

let next = 1;
function listOnce(winPath) {
  return new Promise((resolve) => {
    const start = process.hrtime.bigint();
    const since = () => Number(process.hrtime.bigint() - start) / 1e6;
    let firstMs = 0, wholeMs = 0, bytes = 0;
    ws.onmessage = (ev) => {
      const data = typeof ev.data === "string" ? ev.data : decoder.decode(ev.data);
      if (data.startsWith("tdirectory_listing\n")) {
        firstMs = wholeMs = since();
        bytes = data.length;
      } else if (data.startsWith("p") && data.includes("\ndirectory_listing\n")) {
        if (!firstMs) firstMs = since();
        bytes += data.length;
      } else if (data.startsWith("e") && data.includes("\ndirectory_listing\n")) {
        wholeMs = since();
        if (!firstMs) firstMs = wholeMs;  // a text of one part
        bytes += data.length;
      } else if (data.startsWith("r")) {
        resolve({ firstMs, wholeMs, bytes });
      }
    };
    ws.send(JSON.stringify({ id: next++, name: "b_list_directory", args: [winPath] }));
  });
}
function timeTool(cmd, args) {
  const start = process.hrtime.bigint();
  spawnSync(...pin(cmd, args), { env: { ...process.env, LC_ALL: "C" }, stdio: ["ignore", "ignore", "ignore"] });
  return Number(process.hrtime.bigint() - start) / 1e6;
}
const findOnce = () => timeTool("find", [folder, "-printf", "%s %T@ %p\n"]);
const lsOnce = () => timeTool("ls", ["-l", folder]);

const winPath = "C:" + folder.replaceAll("/", "\\");
findOnce();
lsOnce();
await listOnce(winPath);  // warm-up
const first = [], whole = [], finds = [], ls = [];
for (let r = 0; r < rounds; r++) {
  const o = await listOnce(winPath);
  const f = findOnce();
  const l = lsOnce();
  first.push(o.firstMs);
  whole.push(o.wholeMs);
  finds.push(f);
  ls.push(l);
  console.log(`round ${r + 1}: list_directory first part ${o.firstMs.toFixed(1)} ms, whole ${o.wholeMs.toFixed(1)} ms (${o.bytes} bytes); find -printf ${f.toFixed(1)} ms; ls -l ${l.toFixed(1)} ms`);
}
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor((a.length - 1) / 2)];
const span = (a) => `${Math.min(...a).toFixed(1)}-${Math.max(...a).toFixed(1)}`;
const mf = median(first), mw = median(whole), mfind = median(finds), ml = median(ls);
console.log(`median (min-max): first part ${mf.toFixed(1)} (${span(first)}) ms, whole ${mw.toFixed(1)} (${span(whole)}) ms; find -printf ${mfind.toFixed(1)} (${span(finds)}) ms; ls -l ${ml.toFixed(1)} (${span(ls)}) ms`);
console.log(`ratio to find -printf: first part ${(mf / mfind).toFixed(2)}x, whole ${(mw / mfind).toFixed(2)}x; whole to ls -l ${(mw / ml).toFixed(2)}x`);
ws.close();
host.kill();
rmSync(home, { recursive: true, force: true });
