// Helpers for tests that drive the real page: fixture trees, Windows forms of temporary paths,
// waiting for start-up and for the host to have answered every earlier call.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { openPage, makeTempDir } = require("./harness");

// C:\ is the Linux root, so a native absolute path has a direct Windows form.
function winPath(native) {
  return "C:" + native.replace(/\//g, "\\");
}

// Builds a folder tree: keys ending in "/" are folders (value: their content), other keys are
// files whose value is their content (a string or a Buffer).
function makeTree(tree, root = makeTempDir("oskeli-fx-")) {
  for (const [name, value] of Object.entries(tree)) {
    if (name.endsWith("/")) {
      const dir = path.join(root, name.slice(0, -1));
      fs.mkdirSync(dir, { recursive: true });
      makeTree(value || {}, dir);
    } else {
      fs.writeFileSync(path.join(root, name), value);
    }
  }
  return root;
}

// A small valid PNG picture.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==",
  "base64");

// Calls are answered in order and signals arrive before results, so once a trivial call has
// come back every listing asked for earlier has been drawn.
async function settle(page) {
  await page.evaluate(() => backend.get_version());
}

async function openApp(opts = {}) {
  const s = await openPage(opts);
  await s.page.waitForFunction(() => document.getElementById("app").style.display === "grid", null, { timeout: 10000 });
  await settle(s.page);
  return s;
}

async function go(page, p) {
  await page.evaluate((p) => navigateTo(p), p);
  await settle(page);
}

module.exports = { winPath, makeTree, PNG, settle, openApp, go };
