// eslint over the page (ui/js). The files are joined into one script, so each file is told the
// other files' top-level names as globals; tools/eslint/page_plugin.js keeps each file's state
// written only by that file.
"use strict";
const path = require("node:path");
const fs = require("node:fs");
const globals = require("globals");
const page = require("./tools/eslint/page_plugin");
const { pageNames, PAGE_DIR } = require("./tools/eslint/page_names");

const names = pageNames();
const perFile = fs.readdirSync(PAGE_DIR).filter((n) => n.endsWith(".js")).map((n) => ({
  files: ["ui/js/" + n],
  languageOptions: { globals: names.globalsFor(path.join(PAGE_DIR, n)) },
}));

module.exports = [
  {
    files: ["ui/js/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      // The preview's libraries (Prism, marked, DOMPurify) define their globals when loaded on first use.
      globals: { ...globals.browser, Prism: "readonly", marked: "readonly", DOMPurify: "readonly" },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    plugins: { page },
    rules: {
      "no-undef": "error",
      "no-unused-vars": ["error", { vars: "local", caughtErrors: "none" }],
      "page/no-foreign-write": "error",
      "page/no-unused-top-level": "error",
    },
  },
  ...perFile,
  // The tests' door sets a few states on purpose, so that a test can start from a given state.
  { files: ["ui/js/testseam.js"], rules: { "page/no-foreign-write": "off" } },
];
