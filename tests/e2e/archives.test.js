"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, settle, entry, rightClick, openMenu, menuLabels, chooseMenu } = require("./support/page");

test.after(closeBrowser);

// Logs every toast: one may come and go between two looks.
async function logToasts(page) {
  await page.evaluate(() => {
    window.__toastLog = [];
    new MutationObserver((list) => list.forEach((m) => m.addedNodes.forEach((n) => window.__toastLog.push(n.textContent))))
      .observe(document.getElementById("toast-container"), { childList: true });
  });
}

async function toastSeen(page, starts) {
  await page.waitForFunction((s) => window.__toastLog.some((t) => t.startsWith(s)), starts, { timeout: 15000 });
}

// How many toasts starting with `starts` were logged.
const toastCount = (page, starts) => page.evaluate((s) => window.__toastLog.filter((t) => t.startsWith(s)).length, starts);

async function extractHere(page, name) {
  await openMenu(page, entry(name));
  await chooseMenu(page, "Extract here");
}

async function compress(page, name) {
  await openMenu(page, entry(name));
  await chooseMenu(page, "Compress to ZIP…");
  await toastSeen(page, "Archive created: ");
  await page.evaluate(() => { window.__toastLog.length = 0; });
}

// Waits for the conflict question about `name` (the previous one may still show).
async function askedAbout(page, name) {
  await page.waitForFunction((n) => document.getElementById("paste-conflict-modal").style.display === "flex" &&
    document.getElementById("paste-conflict-text").textContent.includes('"' + n + '"'), name, { timeout: 15000 });
}

const read = (root, rel) => fs.readFileSync(path.join(root, rel), "utf8");

test("archives: compress from the context menu, then extract the new zip beside it", async () => {
  const root = makeTree({ "report.txt": "quarterly figures", "photos/": { "a.txt": "a" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));

    // Every toast is logged: the live folder may show the zip before the job's own toast comes.
    await page.evaluate(() => {
      window.__toastLog = [];
      new MutationObserver((list) => list.forEach((m) => m.addedNodes.forEach((n) => window.__toastLog.push(n.textContent))))
        .observe(document.getElementById("toast-container"), { childList: true });
    });
    await rightClick(page, entry("report.txt"));
    await chooseMenu(page, "Compress to ZIP…");
    await page.locator(entry("report.zip")).first().waitFor({ timeout: 10000 });
    await page.waitForFunction(() => window.__toastLog.includes("Archive created: report.zip"), null, { timeout: 10000 });
    const shown = await page.evaluate(() => window.__toastLog);
    assert.ok(shown.includes("Compressing\u2026"), shown.join(" | "));

    await rightClick(page, entry("report.zip"));
    await chooseMenu(page, "Extract here");
    await page.locator(entry("report")).first().waitFor({ timeout: 10000 });
    assert.strictEqual(fs.readFileSync(path.join(root, "report", "report.txt"), "utf8"), "quarterly figures");
  } finally {
    await closePage(s);
  }
});

test("archives: extracting again asks about each edited file, as a paste does, and obeys the answers", async () => {
  const root = makeTree({ "Work/": { "notes.txt": "as shipped", "plan.txt": "plan", "todo.txt": "todo" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await logToasts(page);
    await compress(page, "Work");
    const edits = { "Work/notes.txt": "edited notes", "Work/plan.txt": "my plan", "Work/todo.txt": "my todo" };
    for (const [rel, text] of Object.entries(edits)) fs.writeFileSync(path.join(root, rel), text);

    // Cancel writes nothing and starts nothing.
    await extractHere(page, "Work.zip");
    await askedAbout(page, "Work\\notes.txt");
    assert.strictEqual(await page.textContent("#paste-conflict-count"), "1 of 3");
    assert.strictEqual(await page.textContent("#paste-conflict-new-label"), "Item in the archive");
    assert.strictEqual(await page.textContent("#paste-conflict-text"), 'The destination already has a file named "Work\\notes.txt".');
    await page.click("#paste-conflict-cancel");
    await settle(page);
    for (const [rel, text] of Object.entries(edits)) assert.strictEqual(read(root, rel), text);
    assert.strictEqual(await toastCount(page, "Extracting"), 0);

    // Skip keeps the edited file, Replace replaces, Keep both puts the archive's copy beside it.
    await extractHere(page, "Work.zip");
    await askedAbout(page, "Work\\notes.txt");
    await page.click("#paste-conflict-skip");
    await askedAbout(page, "Work\\plan.txt");
    await page.click("#paste-conflict-replace");
    await askedAbout(page, "Work\\todo.txt");
    await page.click("#paste-conflict-keep");
    await toastSeen(page, "Extracted to ");
    assert.strictEqual(read(root, "Work/notes.txt"), "edited notes");
    assert.strictEqual(read(root, "Work/plan.txt"), "plan");
    assert.strictEqual(read(root, "Work/todo.txt"), "my todo");
    assert.strictEqual(read(root, "Work/todo (2).txt"), "todo");
    // The one top folder went here, not into a folder of its own.
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["Work", "Work.zip"]);

    // "Do this for all": one answer for every remaining item.
    fs.writeFileSync(path.join(root, "Work/plan.txt"), "my plan again");
    await page.evaluate(() => { window.__toastLog.length = 0; });
    await extractHere(page, "Work.zip");
    await askedAbout(page, "Work\\notes.txt");
    await page.check("#paste-conflict-all");
    await page.click("#paste-conflict-replace");
    await toastSeen(page, "Extracted to ");
    assert.notStrictEqual(await page.evaluate(() => document.getElementById("paste-conflict-modal").style.display), "flex");
    assert.strictEqual(read(root, "Work/notes.txt"), "as shipped");
    assert.strictEqual(read(root, "Work/plan.txt"), "plan");
    assert.strictEqual(read(root, "Work/todo.txt"), "todo");
    assert.strictEqual(read(root, "Work/todo (2).txt"), "todo");
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["Work", "Work.zip"]);
  } finally {
    await closePage(s);
  }
});

test("archives: an archive of several top items goes into a new folder named after it each time", async () => {
  const root = makeTree({ "a.txt": "a", "b/": { "in.txt": "in" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await logToasts(page);
    await page.click(entry("a.txt"), { modifiers: ["Control"] });
    await page.click(entry("b"), { modifiers: ["Control"] });
    await rightClick(page, entry("a.txt"));
    await chooseMenu(page, "Compress to ZIP…");
    await toastSeen(page, "Archive created: Archive.zip");
    for (const folder of ["Archive", "Archive (2)"]) {
      await page.evaluate(() => { window.__toastLog.length = 0; });
      await extractHere(page, "Archive.zip");
      await toastSeen(page, "Extracted to " + folder);
      assert.strictEqual(read(root, folder + "/a.txt"), "a");
      assert.strictEqual(read(root, folder + "/b/in.txt"), "in");
    }
    assert.notStrictEqual(await page.evaluate(() => document.getElementById("paste-conflict-modal").style.display), "flex");
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["Archive", "Archive (2)", "Archive.zip", "a.txt", "b"]);
  } finally {
    await closePage(s);
  }
});

test("archives: a tar.gz made by tar has the three extract entries and extracts here, to its folder and to a typed one", async () => {
  const root = makeTree({ "src/": { "Work/": { "notes.txt": "from tar", "sub/": { "deep.txt": "deep" } }, "loose.txt": "loose" }, "plain.txt": "text" });
  require("node:child_process").execFileSync("tar", ["czf", path.join(root, "work.tar.gz"), "-C", path.join(root, "src"), "Work", "loose.txt"]);
  fs.rmSync(path.join(root, "src"), { recursive: true });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await logToasts(page);
    // Only archives get the entries; the menu names the folder "Extract to" makes.
    await openMenu(page, entry("plain.txt"));
    assert.ok(!(await menuLabels(page)).some((l) => l.startsWith("Extract")), (await menuLabels(page)).join(" | "));
    const list = await page.locator("#file-list").boundingBox();
    await page.mouse.click(list.x + list.width - 10, list.y + list.height - 10);  // closes the menu
    await page.waitForFunction(() => !document.getElementById("context-menu").classList.contains("visible"));
    await openMenu(page, entry("work.tar.gz"));
    const labels = await menuLabels(page);
    for (const l of ["Extract here", "Extract to \u201cwork\\\u201d", "Extract\u2026"]) assert.ok(labels.includes(l), labels.join(" | "));

    // Two top items: "Extract here" makes a folder named without ".tar.gz".
    await chooseMenu(page, "Extract here");
    await toastSeen(page, "Extracted to work");
    assert.strictEqual(read(root, "work/Work/notes.txt"), "from tar");
    assert.strictEqual(read(root, "work/loose.txt"), "loose");

    // "Extract to" goes into that folder again: the paste's question about what is there.
    await page.evaluate(() => { window.__toastLog.length = 0; });
    fs.writeFileSync(path.join(root, "work", "loose.txt"), "edited");
    fs.rmSync(path.join(root, "work", "Work"), { recursive: true });
    await openMenu(page, entry("work.tar.gz"));
    // (a backslash in chooseMenu's selector would be read as an escape)
    await page.locator("#context-menu .ctx-item").filter({ hasText: "Extract to \u201cwork\\\u201d" }).click();
    await askedAbout(page, "loose.txt");
    await page.click("#paste-conflict-skip");
    await toastSeen(page, "Extracted to work");
    assert.strictEqual(read(root, "work/loose.txt"), "edited");
    assert.strictEqual(read(root, "work/Work/notes.txt"), "from tar");

    // "Extract…" into a typed folder that does not exist yet.
    await page.evaluate(() => { window.__toastLog.length = 0; });
    await openMenu(page, entry("work.tar.gz"));
    await chooseMenu(page, "Extract\u2026");
    await page.waitForFunction(() => document.getElementById("extract-modal").style.display === "flex");
    const into = winPath(path.join(root, "chosen", "place"));
    await page.fill("#extract-input", into);
    await page.keyboard.press("Enter");
    await toastSeen(page, "Extracted to place");
    assert.strictEqual(read(root, "chosen/place/Work/sub/deep.txt"), "deep");
    assert.strictEqual(read(root, "chosen/place/loose.txt"), "loose");
  } finally {
    await closePage(s);
  }
});

test("archives: an encrypted zip asks for its password; a wrong one says so and writes nothing", async () => {
  const root = makeTree({ "src/": { "Secret/": { "plan.txt": "the plan" } } });
  require("node:child_process").execFileSync("zip", ["-q", "-r", "-P", "open sesame", path.join(root, "secret.zip"), "Secret"], { cwd: path.join(root, "src") });
  fs.rmSync(path.join(root, "src"), { recursive: true });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await logToasts(page);
    const passwordShown = () => page.waitForFunction(() => document.getElementById("password-modal").style.display === "flex");

    await extractHere(page, "secret.zip");
    await passwordShown();
    await page.fill("#password-input", "not it");
    await page.keyboard.press("Enter");
    await toastSeen(page, "Extract failed: ");
    const failure = (await page.evaluate(() => window.__toastLog)).find((t) => t.startsWith("Extract failed: "));
    assert.ok(failure.includes("wrong password"), failure);
    assert.ok(!failure.includes("not it"), failure);
    assert.deepStrictEqual(fs.readdirSync(root), ["secret.zip"]);
    // The field keeps nothing once the dialog is gone.
    assert.strictEqual(await page.inputValue("#password-input"), "");

    await page.evaluate(() => { window.__toastLog.length = 0; });
    await extractHere(page, "secret.zip");
    await passwordShown();
    await page.fill("#password-input", "open sesame");
    await page.click("#password-submit-btn");
    await toastSeen(page, "Extracted to ");
    assert.strictEqual(read(root, "Secret/plan.txt"), "the plan");
  } finally {
    await closePage(s);
  }
});

test("archives: Compress to… writes the chosen format under the typed name, and tar reads it", async () => {
  const root = makeTree({ "report.txt": "quarterly figures", "photos/": { "a.txt": "a" } });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await logToasts(page);
    await page.click(entry("report.txt"), { modifiers: ["Control"] });
    await page.click(entry("photos"), { modifiers: ["Control"] });
    await rightClick(page, entry("photos"));
    await chooseMenu(page, "Compress to…");
    await page.waitForFunction(() => document.getElementById("compress-modal").style.display === "flex");
    assert.strictEqual(await page.inputValue("#compress-name"), "Archive");
    const offered = await page.$$eval("#compress-format option", (os) => os.map((o) => o.value));
    assert.deepStrictEqual(offered, ["zip", "7z", "tar.gz", "tar.zst"]);
    const [format, flag] = ["tar.zst", "--zstd"];
    await page.fill("#compress-name", "year end");
    await page.selectOption("#compress-format", format);
    await page.selectOption("#compress-level", "best");
    await page.click("#compress-submit-btn");
    await toastSeen(page, "Archive created: year end." + format);
    const listed = require("node:child_process").execFileSync("tar", [flag, "-tf", path.join(root, "year end." + format)]).toString();
    assert.deepStrictEqual(listed.trim().split("\n").sort(), ["photos/", "photos/a.txt", "report.txt"]);
  } finally {
    await closePage(s);
  }
});
