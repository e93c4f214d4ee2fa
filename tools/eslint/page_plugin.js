// Rules for the page's files, which are joined into one script: each file's top-level names are
// visible to the others, so the linter is told them (page_names.js) and these rules keep the
// files' state with its owner.
"use strict";
const path = require("node:path");
const { pageNames } = require("./page_names");

// A rule that looks at the file's top-level scope once it is read: `check(scope, file, names,
// report)` calls report(node, data) for each finding.
function topLevelRule(type, message, check) {
  return {
    meta: { type, messages: { found: message }, schema: [] },
    create(context) {
      return {
        "Program:exit"(node) {
          const report = (at, data) => context.report({ node: at, messageId: "found", data });
          check(context.sourceCode.getScope(node), context.filename, pageNames(), report);
        },
      };
    },
  };
}

// A file assigns only to its own top-level state; other files' state changes through the
// owner's functions. Names given as globals resolve to variables without a declaration here.
const noForeignWrite = topLevelRule("problem", "'{{name}}' belongs to {{owner}}: change it through a function of that file.",
  (scope, file, names, report) => {
    const refs = scope.through.concat(...scope.variables.filter((v) => v.defs.length === 0).map((v) => v.references));
    for (const ref of refs) {
      const owner = names.ownerOf.get(ref.identifier.name);
      if (ref.isWrite() && owner && owner !== file) report(ref.identifier, { name: ref.identifier.name, owner: path.basename(owner) });
    }
  });

// A top-level name that neither its own file nor any other part of the page uses is dead code.
const noUnusedTopLevel = topLevelRule("suggestion", "'{{name}}' is used by no file of the page.",
  (scope, file, names, report) => {
    for (const v of scope.variables) {
      if (v.defs.length === 0 || v.references.some((r) => r.isRead()) || names.usedOutside(v.name, file)) continue;
      report(v.defs[0].name, { name: v.name });
    }
  });

module.exports = { rules: { "no-foreign-write": noForeignWrite, "no-unused-top-level": noUnusedTopLevel } };
