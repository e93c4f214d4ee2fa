// A loopback HTTP server for download tests: serves one payload with byte ranges.
// `delayMs` slows every 64 KiB piece of a body; it may be changed on the returned server while
// transfers run (server.delayMs). Paths other than `/` + a name are answered alike. Every
// request's method, Range header, path and headers are logged in server.requests. A path that
// starts with "/missing" is refused with "404 Not Found" and a small error page; a path in
// `opts.pages` is answered with that HTML.
"use strict";
const http = require("node:http");

function startRangeServer(payload, opts = {}) {
  const server = http.createServer(async (req, res) => {
    server.requests.push({ method: req.method, range: req.headers.range || "", path: req.url, headers: req.headers });
    const page = opts.pages && opts.pages[req.url];
    if (page !== undefined) {
      res.writeHead(200, { "Content-Type": "text/html; charset=utf-8", "Content-Length": String(Buffer.byteLength(page)) });
      return res.end(page);
    }
    if (req.url.startsWith("/missing")) {
      const page = "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1>" +
        "<p>The requested URL was not found on this server.</p><hr></body></html>\n";
      res.writeHead(404, "Not Found", { "Content-Type": "text/html", "Content-Length": String(Buffer.byteLength(page)) });
      return res.end(req.method === "HEAD" ? undefined : page);
    }
    let from = 0, to = payload.length - 1, status = 200;
    const m = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || "");
    if (m) {
      from = Number(m[1]);
      if (m[2]) to = Math.min(Number(m[2]), to);
      status = 206;
    }
    const headers = { "Accept-Ranges": "bytes", "Content-Length": String(to - from + 1) };
    if (status === 206) headers["Content-Range"] = `bytes ${from}-${to}/${payload.length}`;
    res.writeHead(status, headers);
    if (req.method === "HEAD") return res.end();
    for (let p = from; p <= to && !res.destroyed; p += 65536) {
      if (server.delayMs) await new Promise((r) => setTimeout(r, server.delayMs));
      res.write(payload.subarray(p, Math.min(p + 65536, to + 1)));
    }
    res.end();
  });
  server.delayMs = opts.delayMs || 0;
  server.requests = [];
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

module.exports = { startRangeServer };
