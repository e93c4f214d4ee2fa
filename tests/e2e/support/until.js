// Polls a condition (a file on disk, a server's log, an answer of the host) until it holds. The
// condition may be async: page.waitForFunction would take its promise as already true.
const assert = require("node:assert");

async function until(cond, what, ms = 20000) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 50))) {
    if (await cond()) return;
  }
  assert.fail("never happened: " + what);
}

module.exports = { until };
