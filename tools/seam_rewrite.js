// Rewrites page-internal names in the functions e2e tests and benches run in the page so that they
// go through window.__oskeliTest (ui/js/testseam.js): for a test written against the page's globals.
//   node tools/seam_rewrite.js tests/e2e/some.test.js ...
// It prints the names it used (each needs a getter in the seam) and the writes (each needs a
// setter); DRY=1 only prints them.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const root = path.join(__dirname, "..");
const espree = require(root + "/node_modules/espree");
const eslintScope = require(root + "/node_modules/eslint-scope");
const estraverse = require(root + "/node_modules/estraverse");
const { pageNames } = require(root + "/tools/eslint/page_names");
const names = pageNames();
const KEEP = new Set(["backend"]);
const PAGE_CALLS = new Set(["evaluate", "waitForFunction", "evaluateHandle", "addInitScript", "$eval", "$$eval", "evaluateAll"]);
const used = new Set();
const writes = [];
for (const file of process.argv.slice(2)) {
  const text = fs.readFileSync(file, "utf8");
  const ast = espree.parse(text, { ecmaVersion: 2022, sourceType: "script", range: true, loc: true });
  const sm = eslintScope.analyze(ast, { ecmaVersion: 2022, sourceType: "script", childVisitorKeys: require(root + "/node_modules/eslint-visitor-keys").KEYS, fallback: "iteration" });
  const fnNodes = new Set();
  const byName = new Map();
  estraverse.traverse(ast, { fallback: "iteration", enter(n) {
    if (n.type === "FunctionDeclaration" && n.id) byName.set(n.id.name, n);
    if (n.type === "VariableDeclarator" && n.id.type === "Identifier" && n.init && /Function/.test(n.init.type)) byName.set(n.id.name, n.init);
  } });
  estraverse.traverse(ast, { fallback: "iteration", enter(n) {
    if (n.type !== "CallExpression" || n.callee.type !== "MemberExpression" || !PAGE_CALLS.has(n.callee.property.name)) return;
    const a = n.callee.property.name.endsWith("eval") ? n.arguments[1] : n.arguments[0];
    if (!a) return;
    if (/Function/.test(a.type)) fnNodes.add(a);
    else if (a.type === "Identifier" && byName.has(a.name)) fnNodes.add(byName.get(a.name));
    else if (a.type === "TemplateLiteral") for (const e of a.expressions) if (e.type === "Identifier" && byName.has(e.name)) fnNodes.add(byName.get(e.name));
  } });
  const edits = [];
  const parents = new Map();
  estraverse.traverse(ast, { fallback: "iteration", enter(n, p) { parents.set(n, p); } });
  for (const fn of fnNodes) {
    const scope = sm.acquire(fn);
    if (!scope) continue;
    for (const ref of scope.through) {
      const nm = ref.identifier.name;
      if (!names.ownerOf.has(nm) || KEEP.has(nm)) continue;
      // A free name in a function that runs in the page is the page's, whatever the test file declares.
      if (ref.isWrite()) writes.push(file + ":" + ref.identifier.loc.start.line + " " + nm);
      used.add(nm);
      const id = ref.identifier;
      const p = parents.get(id);
      if (p && p.type === "Property" && p.shorthand) edits.push([id.range[0], id.range[1], nm + ": __oskeliTest." + nm]);
      else edits.push([id.range[0], id.range[1], "__oskeliTest." + nm]);
    }
  }
  edits.sort((a, b) => b[0] - a[0]);
  let out = text;
  const seen = new Set();
  for (const [s, e, r] of edits) { if (seen.has(s)) continue; seen.add(s); out = out.slice(0, s) + r + out.slice(e); }
  if (out !== text && !process.env.DRY) fs.writeFileSync(file, out);
}
console.log("names: " + [...used].sort().join(" "));
console.log("writes:\n" + writes.join("\n"));
console.log([...used].length + " names");
