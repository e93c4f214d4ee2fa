"use strict";
// Shared pieces of the page benches: a flat folder of empty files and a scrolling frame meter.
const fs = require("node:fs");
const path = require("node:path");
const { makeTempDir } = require("../../tests/e2e/support/harness");

function makeFlatFolder(n) {
  const root = makeTempDir("oskeli-bench-");
  process.stdout.write(`making ${n} files in ${root}... `);
  for (let i = 0; i < n; i++) fs.writeFileSync(path.join(root, `file-${String(i).padStart(6, "0")}.txt`), "");
  console.log("done");
  return root;
}

// Scrolls the file list by 90 px a frame for `seconds` and reports frames per second and the
// slow frames.
async function scrollFps(page, seconds) {
  return page.evaluate((seconds) => new Promise((resolve) => {
    const fl = document.getElementById("file-list");
    fl.scrollTop = 0;
    const frames = [];
    let last = performance.now();
    const end = last + seconds * 1000;
    function step(now) {
      frames.push(now - last);
      last = now;
      fl.scrollTop += 90;
      if (now < end) requestAnimationFrame(step);
      else {
        const sorted = frames.slice(1).sort((a, b) => a - b);
        resolve({ fps: frames.length / seconds, p95FrameMs: sorted[Math.floor(sorted.length * 0.95)], worstMs: sorted[sorted.length - 1] });
      }
    }
    requestAnimationFrame(step);
  }), seconds);
}

module.exports = { makeFlatFolder, scrollFps };
