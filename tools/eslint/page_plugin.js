// Rules for the page's files, which are joined into one script: each file's top-level names are
// visible to the others, so the linter is told them (page_names.js) and these rules keep the
// files' state with its owner.
"use strict";
const path = require("node:path");
const { pageNames } = require("./page_names");

// A file assigns only to its own top-level state; other files' state changes through the
// owner's functions.
const noForeignWrite = {
  meta: {
    type: "problem",
    messages: { foreign: "'{{name}}' belongs to {{owner}}: change it through a function of that file." },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    return {
      "Program:exit"(node) {
        const names = pageNames();
        const scope = context.sourceCode.getScope(node);
        // Names given as globals resolve to variables without a declaration here.
        const refs = scope.through.concat(...scope.variables.filter((v) => v.defs.length === 0).map((v) => v.references));
        for (const ref of refs) {
          if (!ref.isWrite()) continue;
          const owner = names.ownerOf.get(ref.identifier.name);
          if (owner && owner !== file) {
            context.report({ node: ref.identifier, messageId: "foreign", data: { name: ref.identifier.name, owner: path.basename(owner) } });
          }
        }
      },
    };
  },
};

// A top-level name that neither its own file nor any other part of the page uses is dead code.
const noUnusedTopLevel = {
  meta: {
    type: "suggestion",
    messages: { unused: "'{{name}}' is used by no file of the page." },
    schema: [],
  },
  create(context) {
    const file = context.filename;
    return {
      "Program:exit"(node) {
        const names = pageNames();
        const scope = context.sourceCode.getScope(node);
        for (const v of scope.variables) {
          if (v.defs.length === 0) continue;
          if (v.references.some((r) => r.isRead()) || names.usedOutside(v.name, file)) continue;
          context.report({ node: v.defs[0].name, messageId: "unused", data: { name: v.name } });
        }
      },
    };
  },
};

module.exports = { rules: { "no-foreign-write": noForeignWrite, "no-unused-top-level": noUnusedTopLevel } };
