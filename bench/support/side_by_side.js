"use strict";
// Shared pieces of the benches that run the program next to `ls -l`: the bench folder, ls timing,
// medians and a process's peak memory.
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { spawnSync } = require("node:child_process");

// bench/make_folder.py's folder of `count` entries under $TMPDIR/oskeli-bench, built once.
function benchFolder(count) {
  const folder = path.join(process.env.TMPDIR || os.tmpdir(), "oskeli-bench", "f" + count);
  if (!fs.existsSync(path.join(folder, ".complete"))) {
    console.log(`building ${folder} (${count} entries)`);
    fs.rmSync(folder, { recursive: true, force: true });
    const r = spawnSync("python3", [path.join(__dirname, "..", "make_folder.py"), folder, String(count)], { stdio: "inherit" });
    if (r.status !== 0) throw new Error("make_folder.py failed");
    fs.writeFileSync(path.join(folder, ".complete"), "");
  }
  return folder;
}

// `LC_ALL=C ls -l FOLDER > /dev/null`, start to exit, in ms.
function timeLs(folder) {
  const start = process.hrtime.bigint();
  spawnSync("ls", ["-l", folder], { env: { ...process.env, LC_ALL: "C" }, stdio: ["ignore", "ignore", "ignore"] });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// `find FOLDER -printf '%s %T@ %p\n' > /dev/null` (one status call per entry, as a listing makes),
// start to exit, in ms.
function timeFind(folder) {
  const start = process.hrtime.bigint();
  spawnSync("find", [folder, "-printf", "%s %T@ %p\n"], { stdio: ["ignore", "ignore", "ignore"] });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// "min-max" of the values, with one decimal.
function span(values) {
  return `${Math.min(...values).toFixed(1)}-${Math.max(...values).toFixed(1)}`;
}

function median(values) {
  const a = [...values].sort((x, y) => x - y);
  return a[Math.floor((a.length - 1) / 2)];
}

// VmHWM of a live process, in MiB ("?" when it cannot be read).
function peakMemoryMiB(pid) {
  try {
    const m = fs.readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+) kB/);
    return m ? (Number(m[1]) / 1024).toFixed(0) : "?";
  } catch (e) {
    return "?";
  }
}

module.exports = { benchFolder, timeLs, timeFind, median, span, peakMemoryMiB };
