// The page's lint rules catch what they are for: each case is a line put into a real page file
// and the rule that must report it (null: the line is fine).
"use strict";
const path = require("node:path");
const assert = require("node:assert");
const { ESLint } = require("eslint");

const ROOT = path.join(__dirname, "..", "..");
const CASES = [
  ["dialogs.js", "sortField = \"name\";", "page/no-foreign-write"],
  ["dialogs.js", "currentPath += \"x\";", "page/no-foreign-write"],
  ["folderview.js", "sortField = \"name\";", null],
  ["dialogs.js", "noSuchFunction();", "no-undef"],
  ["dialogs.js", "function calledByNoFile() {}", "page/no-unused-top-level"],
  ["dialogs.js", "function f() { const unused = 1; } f();", "no-unused-vars"],
  ["dialogs.js", "navigateTo(\"C:\\\\\");", null],
];

async function main() {
  const eslint = new ESLint({ cwd: ROOT });
  let failed = 0;
  for (const [file, line, rule] of CASES) {
    const filePath = path.join(ROOT, "ui", "js", file);
    const original = require("node:fs").readFileSync(filePath, "utf8");
    const [result] = await eslint.lintText(original + "\n" + line + "\n", { filePath });
    const rules = result.messages.map((m) => m.ruleId);
    try {
      if (rule) assert.ok(rules.includes(rule), `${file}: "${line}" should break ${rule}, got ${JSON.stringify(rules)}`);
      else assert.deepStrictEqual(rules, [], `${file}: "${line}" should pass`);
    } catch (e) {
      failed++;
      console.error(e.message);
    }
  }
  if (failed) process.exit(1);
  console.log(CASES.length + " cases");
}

main().catch((e) => { console.error(e); process.exit(1); });
