// Polls a condition of the test's own world (a file on disk, a server's log) until it holds.
const assert = require("node:assert");

async function until(cond, what, ms = 20000) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    if (cond()) return;
  }
  assert.fail("never happened: " + what);
}

module.exports = { until };
