// list_directory through browser mode, as the page calls it, against `LC_ALL=C ls -l`; warm cache,
// interleaved in the same run. Times from sending the call on the WebSocket to the arrival of the
// signal message carrying the listing (the host's whole path: decode, list, encode, queue, send).
//   node --experimental-websocket bench/list_directory_ws.mjs NATIVE_FOLDER [ROUNDS=7]
// OSKELI_BIN: the executable (default build/oskeli-file-explorer).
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
const host = spawn(bin, ["--serve"], { env: { ...process.env, USERPROFILE: home, HOME: home }, stdio: ["ignore", "pipe", "inherit"] });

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
    let signalMs = 0, bytes = 0;
    ws.onmessage = (ev) => {
      const data = typeof ev.data === "string" ? ev.data : decoder.decode(ev.data);
      // The listing comes as "t" + name + line break + its text.
      if (data.startsWith("tdirectory_listing\n")) {
        signalMs = Number(process.hrtime.bigint() - start) / 1e6;
        bytes = data.length;
      } else if (data.startsWith("r")) {
        resolve({ signalMs, bytes });
      }
    };
    ws.send(JSON.stringify({ id: next++, name: "b_list_directory", args: [winPath] }));
  });
}
function lsOnce() {
  const start = process.hrtime.bigint();
  spawnSync("ls", ["-l", folder], { env: { ...process.env, LC_ALL: "C" }, stdio: ["ignore", "ignore", "ignore"] });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const winPath = "C:" + folder.replaceAll("/", "\\");
lsOnce();
await listOnce(winPath);  // warm-up
const ours = [], ls = [];
for (let r = 0; r < rounds; r++) {
  const o = await listOnce(winPath);
  const l = lsOnce();
  ours.push(o.signalMs);
  ls.push(l);
  console.log(`round ${r + 1}: list_directory ${o.signalMs.toFixed(1)} ms (${o.bytes} bytes), ls -l ${l.toFixed(1)} ms`);
}
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor((a.length - 1) / 2)];
const mo = median(ours), ml = median(ls);
console.log(`median: list_directory over the WebSocket ${mo.toFixed(1)} ms; ls -l ${ml.toFixed(1)} ms; ratio ${(mo / ml).toFixed(2)}x`);
ws.close();
host.kill();
rmSync(home, { recursive: true, force: true });
