// What the extension decides, free of browser calls so that node can test it: which downloads
// go to Oskeli, what the message to its native messaging host holds, and how its answer reads.
"use strict";

(function (root) {
  const HOST = "app.oskeli.file_explorer";
  const MIB = 1048576;
  const DEFAULTS = Object.freeze({ capture: false, minSizeMB: 0, types: [], startAtOnce: false });

  function isWebLink(url) { return typeof url === "string" && /^https?:\/\//i.test(url); }

  // The settings as stored, with every missing or malformed value at its default.
  function settingsOf(stored) {
    const s = stored && typeof stored === "object" ? stored : {};
    const min = Number(s.minSizeMB);
    return {
      capture: s.capture === true,
      minSizeMB: Number.isFinite(min) && min > 0 ? min : 0,
      types: Array.isArray(s.types) ? s.types.map(typeName).filter(Boolean) : [],
      startAtOnce: s.startAtOnce === true,
    };
  }

  // "ZIP", ".zip" and " zip " all name the type "zip".
  function typeName(t) { return typeof t === "string" ? t.trim().replace(/^\.+/, "").toLowerCase() : ""; }

  // Typed text of the types field ("zip, iso .7z") as a list.
  function parseTypes(text) { return String(text || "").split(/[\s,;]+/).map(typeName).filter(Boolean); }

  // The last part of a path the browser chose ("/home/u/Downloads/a.zip", "C:\\x\\a.zip").
  function baseName(path) {
    const p = String(path || "");
    return p.slice(Math.max(p.lastIndexOf("/"), p.lastIndexOf("\\")) + 1);
  }

  // A link's name from its address: the text after the last "/", without query or fragment.
  function nameFromUrl(url) {
    const address = String(url || "").split("#")[0].split("?")[0];
    let name = address.slice(address.lastIndexOf("/") + 1);
    try { name = decodeURIComponent(name); } catch (e) { /* kept as it is */ }
    return name;
  }

  function extensionOf(name) {
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
  }

  // Whether a download the browser began goes to Oskeli instead: capture is on, the link is a web
  // link, and the file is of a chosen type or at least the chosen size (a size the browser does
  // not know yet never counts as large).
  function shouldCapture(item, stored) {
    const s = settingsOf(stored);
    if (!s.capture || !item) return false;
    const url = item.finalUrl || item.url;
    if (!isWebLink(url)) return false;
    const name = baseName(item.filename) || nameFromUrl(url);
    if (s.types.length && s.types.includes(extensionOf(name))) return true;
    const size = Number(item.totalBytes > 0 ? item.totalBytes : item.fileSize);
    return s.minSizeMB > 0 && size > 0 && size >= s.minSizeMB * MIB;
  }

  // The Cookie header's value for the cookies the browser holds for a link.
  function cookieHeader(cookies) {
    if (!Array.isArray(cookies)) return "";
    return cookies.filter((c) => c && typeof c.name === "string" && typeof c.value === "string")
      .map((c) => c.name + "=" + c.value).join("; ");
  }

  // Web links of a list, each once, in their order.
  function uniqueWebLinks(urls) {
    const seen = new Set();
    const out = [];
    for (const u of Array.isArray(urls) ? urls : []) {
      if (!isWebLink(u)) continue;
      const key = u.split("#")[0];
      if (seen.has(key)) continue;
      seen.add(key);
      out.push(key);
    }
    return out;
  }

  // The message for the host: [{url, name, referrer, cookies}], the browser's agent, and whether
  // Oskeli is to start at once instead of showing its dialog.
  function downloadMessage(links, userAgent, startAtOnce) {
    return {
      type: "download",
      downloads: links.filter((l) => l && isWebLink(l.url)).map((l) => ({
        url: l.url, name: l.name || "", referrer: isWebLink(l.referrer) ? l.referrer : "", cookies: l.cookies || "",
      })),
      user_agent: typeof userAgent === "string" ? userAgent : "",
      start: startAtOnce === true,
    };
  }

  // Oskeli took the downloads: only then may the browser's own one be cancelled.
  function accepted(answer) { return Boolean(answer && answer.accepted === true); }

  const api = { HOST, DEFAULTS, settingsOf, parseTypes, baseName, nameFromUrl, shouldCapture, cookieHeader,
    uniqueWebLinks, downloadMessage, accepted, isWebLink };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.OskeliLogic = api;
})(typeof globalThis !== "undefined" ? globalThis : this);
