"use strict";
// Formatted previews: code coloured whole (past the plain preview's 2,500 characters), Markdown
// rendered with nothing that runs or reaches out, tables of separated values; files the plain
// text preview shows keep it and offer "Formatted", which holds for the next files.
const test = require("node:test");
const assert = require("node:assert");
const { closePage, closeBrowser } = require("./support/harness");
const { winPath, makeTree, openApp, go, entry, turnPreview } = require("./support/page");

test.after(closeBrowser);

const HOSTILE_MD = "# Title\n\nSome *text* and a [link](https://example.com/x).\n\n![far](https://example.com/x.png)\n\n" +
  "<script>window.pwned = 1</script><img src=x onerror=\"window.pwned = 2\"><a href=\"javascript:window.pwned=3\">go</a>\n" +
  "<iframe src=\"https://example.com\"></iframe><div style=\"position:fixed;inset:0\" onclick=\"window.pwned=4\">cover</div>\n";

async function preview(page, name, selector) {
  await page.click(entry(name));
  await page.waitForSelector("#preview-pane " + selector);
}

test("code, Markdown and tables are shown formatted; nothing in a file runs", async () => {
  const longGo = "package main\n\n" + Array.from({ length: 300 }, (_, i) => `// line ${i}\nfunc f${i}() int { return ${i} }\n`).join("") + "// the end\n";
  const root = makeTree({ "main.go": longGo, "notes.markdown": HOSTILE_MD, "data.csv": "name;size;note\n\"a;b\";1;\"say \"\"hi\"\"\"\nc;2;ok\n",
    "t.tsv": "x\ty\n1\t2\n" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await turnPreview(page);
    await preview(page, "main.go", ".preview-code");
    const code = await page.$eval("#preview-pane .preview-code", (el) => ({
      text: el.textContent, keywords: Array.from(el.querySelectorAll(".token.keyword")).slice(0, 2).map((k) => k.textContent),
      comments: el.querySelectorAll(".token.comment").length,
    }));
    assert.ok(longGo.length > 2500);
    assert.strictEqual(code.text, longGo, "the whole file");
    assert.deepStrictEqual(code.keywords, ["package", "func"]);
    assert.strictEqual(code.comments, 301);

    await preview(page, "notes.markdown", ".preview-markdown h1");
    const md = await page.$eval("#preview-pane .preview-markdown", (el) => ({
      h1: el.querySelector("h1").textContent, em: el.querySelector("em").textContent,
      risky: el.querySelectorAll("script, iframe, a, img, [style], [onclick], [onerror]").length,
      link: el.querySelector(".preview-md-link").title, picture: el.querySelector(".preview-md-img").textContent,
    }));
    assert.deepStrictEqual(md, { h1: "Title", em: "text", risky: 0, link: "https://example.com/x", picture: "far" });
    await page.click("#preview-pane .preview-markdown");
    assert.strictEqual(await page.evaluate(() => window.pwned), undefined);

    await preview(page, "data.csv", ".preview-table");
    const rows = () => page.$$eval("#preview-pane .preview-table tr", (trs) => trs.map((r) => Array.from(r.children).map((c) => c.textContent)));
    assert.deepStrictEqual(await rows(), [["name", "size", "note"], ["a;b", "1", 'say "hi"'], ["c", "2", "ok"]]);
    await preview(page, "t.tsv", ".preview-table");
    assert.deepStrictEqual(await rows(), [["x", "y"], ["1", "2"]]);
  } finally {
    await closePage(s);
  }
});

test("a file of the plain text preview keeps it and offers Formatted, which holds until Plain text", async () => {
  const root = makeTree({ "a.py": "def f(x):\n    return x + 1  # inc\n", "b.js": "const a = 1; // one\n", "c.txt": "just text\n" });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await turnPreview(page);
    await preview(page, "a.py", "pre.preview-text");
    assert.strictEqual(await page.$eval("#preview-pane pre.preview-text", (el) => el.querySelectorAll(".token").length), 0, "plain first");
    await page.click("#preview-pane .preview-format-btn");
    await page.waitForSelector("#preview-pane .preview-code .token.keyword");
    // The next file of a formatted kind comes formatted; a plain text file has no such view.
    await preview(page, "b.js", ".preview-code .token.comment");
    await preview(page, "c.txt", "pre.preview-text");
    assert.strictEqual(await page.$("#preview-pane .preview-format-btn"), null);
    await preview(page, "a.py", ".preview-code");
    await page.click("#preview-pane .preview-format-btn");
    await page.waitForFunction(() => {
      const pre = document.querySelector("#preview-pane pre.preview-text");
      return pre && !pre.classList.contains("preview-code");
    });
    await preview(page, "b.js", "pre.preview-text:not(.preview-code)");
  } finally {
    await closePage(s);
  }
});

test("an archive previews its top entries as a folder does, without being extracted", async () => {
  const { execFileSync } = require("node:child_process");
  const fs = require("node:fs");
  const path = require("node:path");
  const root = makeTree({ "src/": { "Work/": { "a.txt": "a" }, "notes.txt": "n" } });
  execFileSync("zip", ["-qr", path.join(root, "work.zip"), "Work", "notes.txt"], { cwd: path.join(root, "src") });
  const s = await openApp();
  try {
    const { page } = s;
    await go(page, winPath(root));
    await turnPreview(page);
    await preview(page, "work.zip", ".preview-folder-item");
    const names = await page.$$eval("#preview-pane .pf-name", (els) => els.map((e) => e.textContent).sort());
    assert.deepStrictEqual(names, ["Work", "notes.txt"]);
    assert.deepStrictEqual(fs.readdirSync(root).sort(), ["src", "work.zip"], "nothing extracted beside it");
  } finally {
    await closePage(s);
  }
});
