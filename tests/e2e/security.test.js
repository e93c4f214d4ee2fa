"use strict";
const test = require("node:test");
const assert = require("node:assert");
const http = require("node:http");
const fs = require("node:fs");
const path = require("node:path");
const { startHost } = require("./support/harness");

function request(port, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, path: target, headers, method: "GET" }, (res) => {
      let body = "";
      res.on("data", (d) => (body += d));
      res.on("end", () => resolve({ status: res.statusCode, body }));
    });
    req.on("upgrade", (res, socket) => {
      socket.destroy();
      resolve({ status: res.statusCode, body: "" });
    });
    req.on("error", reject);
    req.end();
  });
}

function upgradeHeaders(origin) {
  return {
    Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13",
    "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==", Origin: origin,
  };
}

test("loopback server refuses wrong tokens, foreign hosts and foreign origins", async () => {
  const host = await startHost();
  const secret = path.join(host.home, "secret.png");
  fs.writeFileSync(secret, "SECRET-BYTES");
  try {
    const p = host.port, t = host.token;
    const own = `127.0.0.1:${p}`;
    const file = "/file?path=" + encodeURIComponent(secret);
    const cases = [
      { name: "no token", target: "/", headers: {} },
      { name: "wrong token", target: "/?token=" + "0".repeat(32), headers: {} },
      { name: "token prefix", target: "/?token=" + t.slice(0, 31), headers: {} },
      { name: "foreign host", target: "/?token=" + t, headers: { Host: `evil.example:${p}` } },
      { name: "wrong port in host", target: "/?token=" + t, headers: { Host: `127.0.0.1:${p + 1}` } },
      { name: "file without token", target: file, headers: {} },
      { name: "file with foreign host", target: file + "&token=" + t, headers: { Host: `evil.example:${p}` } },
      { name: "socket without token", target: "/ws", headers: upgradeHeaders(`http://${own}`) },
      { name: "socket from foreign origin", target: "/ws?token=" + t, headers: upgradeHeaders("http://evil.example") },
      { name: "socket with no origin", target: "/ws?token=" + t, headers: upgradeHeaders("") },
      // A picture opened as a page is sandboxed: its origin is "null".
      { name: "socket from a sandboxed document", target: "/ws?token=" + t, headers: upgradeHeaders("null") },
    ];
    for (const c of cases) {
      const r = await request(p, c.target, c.headers);
      assert.strictEqual(r.status, 403, c.name);
      assert.strictEqual(r.body, "", c.name);
    }
    const ok = await request(p, "/?token=" + t);
    assert.strictEqual(ok.status, 200);
    assert.ok(ok.body.includes("window.backend"));
    const viaLocalhost = await request(p, "/?token=" + t, { Host: `localhost:${p}` });
    assert.strictEqual(viaLocalhost.status, 200);
    const pic = await request(p, file + "&token=" + t);
    assert.strictEqual(pic.status, 200);
    assert.strictEqual(pic.body, "SECRET-BYTES");
    const dir = await request(p, "/file?token=" + t + "&path=" + encodeURIComponent(host.home));
    assert.strictEqual(dir.status, 404, "folders are not served");
    const sock = await request(p, "/ws?token=" + t, upgradeHeaders(`http://${own}`));
    assert.strictEqual(sock.status, 101);
  } finally {
    await host.stop();
  }
});
