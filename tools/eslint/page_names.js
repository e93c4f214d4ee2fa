// The page's shared names: every top-level declaration of each ui/js file, and where else a name
// is mentioned (as an identifier or as a string, as startup.js's optional("name") calls them; in
// ui/index.html; in the host's scripts that call into the page).
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const espree = require("espree");

const ROOT = path.join(__dirname, "..", "..");
const PAGE_DIR = path.join(ROOT, "ui", "js");
const OTHER_TEXTS = [path.join(ROOT, "ui", "index.html"), path.join(ROOT, "src", "host", "bridge.js"), path.join(ROOT, "src", "host", "transport.js")];
const PARSE = { ecmaVersion: 2022, sourceType: "script" };

function topLevelNames(ast) {
  const names = [];
  for (const st of ast.body) {
    if ((st.type === "FunctionDeclaration" || st.type === "ClassDeclaration") && st.id) names.push(st.id.name);
    if (st.type === "VariableDeclaration") {
      for (const d of st.declarations) if (d.id.type === "Identifier") names.push(d.id.name);
    }
  }
  return names;
}

function mentions(text) {
  const words = new Set();
  for (const t of espree.tokenize(text, PARSE)) {
    if (t.type === "Identifier") words.add(t.value);
    if (t.type === "String") words.add(t.value.slice(1, -1));
  }
  return words;
}

let cached = null;

function pageNames() {
  if (cached) return cached;
  const ownerOf = new Map();
  const mentionsOf = new Map();
  for (const f of fs.readdirSync(PAGE_DIR).filter((n) => n.endsWith(".js"))) {
    const file = path.join(PAGE_DIR, f);
    const text = fs.readFileSync(file, "utf8");
    for (const n of topLevelNames(espree.parse(text, PARSE))) ownerOf.set(n, file);
    mentionsOf.set(file, mentions(text));
  }
  const outsideText = OTHER_TEXTS.filter((f) => fs.existsSync(f)).map((f) => fs.readFileSync(f, "utf8")).join("\n");
  const wordsOutside = new Set(outsideText.match(/[A-Za-z_$][\w$]*/g) || []);
  cached = {
    ownerOf,
    usedOutside(name, file) {
      if (wordsOutside.has(name)) return true;
      for (const [other, words] of mentionsOf) if (other !== file && words.has(name)) return true;
      return false;
    },
    globalsFor(file) {
      const g = {};
      for (const [name, owner] of ownerOf) if (owner !== file) g[name] = "writable";
      return g;
    },
  };
  return cached;
}

module.exports = { pageNames, PAGE_DIR };
