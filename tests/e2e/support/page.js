// Helpers for tests that drive the real page: fixture trees, Windows forms of temporary paths,
// waiting for start-up and for the host to have answered every earlier call.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const { openPage, makeTempDir, driveForm } = require("./harness");

// The Linux root is drive C: (Z: under wine), so a native absolute path has a direct Windows form.
function winPath(native) {
  return driveForm(native);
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
// come back every listing asked for earlier has been drawn. A paste makes its second call from
// the answer to its first, and pastes and deletes run as jobs in the background: wait until no
// call of a paste is under way and every job the page started has ended.
async function settle(page) {
  for (const end = Date.now() + 30000; Date.now() < end;) {
    const busy = await page.evaluate(() => backend.get_version().then(() => (typeof __oskeliTest.pasteBusy !== "undefined" && __oskeliTest.pasteBusy) ||
      (typeof __oskeliTest.fileJobsPending !== "undefined" && __oskeliTest.fileJobsPending > 0)));
    if (!busy) return;
  }
  throw new Error("a paste never finished");
}

async function openApp(opts = {}) {
  const s = await openPage(opts);
  await s.page.waitForFunction(() => { const a = document.getElementById("app"); return !!a && a.style.display === "grid"; }, null, { timeout: 10000 });
  await settle(s.page);
  return s;
}

async function go(page, p) {
  await page.evaluate((p) => __oskeliTest.navigateTo(p), p);
  await settle(page);
}

// The drawn entry whose file name is `name`.
function entry(name) {
  return `#file-list [data-path$="\\\\${name}"]`;
}

// A right-click. `at` is a selector or a { x, y } point.
async function rightClick(page, at) {
  let x, y;
  if (typeof at === "string") {
    // The list may be redrawn under us (a language switch redraws it): look again until the
    // entry stands still on screen.
    let box = null;
    for (let i = 0; i < 40 && !box; i++) {
      box = await page.locator(at).first().boundingBox({ timeout: 2000 }).catch(() => null);
      if (!box) await page.waitForTimeout(50);
    }
    if (!box) throw new Error("not on screen: " + at);
    x = box.x + box.width / 2; y = box.y + box.height / 2;
  } else {
    ({ x, y } = at);
  }
  await page.mouse.move(x, y);
  await page.mouse.down({ button: "right" });
  await page.mouse.up({ button: "right" });
}

// The labels of an open menu, "—" for a separator; null when the menu is not shown.
function menuLabels(page, id = "context-menu") {
  return page.evaluate((id) => {
    const menu = document.getElementById(id);
    if (!menu.classList.contains("visible")) return null;
    return Array.from(menu.children).map((el) => (el.classList.contains("ctx-sep") ? "—" : el.textContent));
  }, id);
}

// Right-clicks and waits for the menu to show.
async function openMenu(page, at) {
  await rightClick(page, at);
  await page.waitForSelector("#context-menu.visible", { timeout: 10000 });
}

async function chooseMenu(page, label, id = "context-menu") {
  await page.click(`#${id} .ctx-item:text-is("${label}")`);
}

// Texts of the toasts on screen, oldest first.
function toasts(page) {
  return page.$$eval("#toast-container .toast", (els) => els.map((e) => e.textContent));
}

async function clearToasts(page) {
  await page.evaluate(() => { document.getElementById("toast-container").textContent = ""; });
}

// Turns the preview pane on or off the way a user does: the More menu's check box.
async function turnPreview(page) {
  await page.click("#more-btn");
  await page.click("#preview-check-label");
  await page.click("#statusbar");
  await settle(page);
}

// Relative luminance contrast of two computed colours ("rgb(r, g, b)" or "color(srgb r g b)").
function contrast(a, b) {
  const lum = (c) => {
    const scale = c.startsWith("color(srgb") ? 1 : 255;
    const [r, g, bl] = c.replace("color(srgb", "").match(/[\d.]+/g).slice(0, 3).map((v) => {
      const s = Number(v) / scale;
      return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// Settings' "Open at start" choice, by its label.
async function chooseStart(page, label) {
  await page.click("#settings-btn");
  await page.click("#set-start-btn");
  await page.click(`#set-start-menu .dd-row:text-is("${label}")`);
  await page.click("[data-close='settings']");
  await settle(page);
}

// Whether the file holds exactly these bytes (a download's file has its full length from the
// start, so only its bytes tell that it is done).
function fileHolds(file, bytes) {
  try { return fs.statSync(file).size === bytes.length && fs.readFileSync(file).equals(bytes); } catch (e) { return false; }
}

module.exports = {
  chooseStart, fileHolds, winPath, makeTree, PNG, settle, openApp, go, entry, rightClick, openMenu, menuLabels, chooseMenu, toasts, clearToasts, turnPreview, contrast,
};
