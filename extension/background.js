// The extension's background: the context menu entries, the capture of the browser's own
// downloads, and the hand-over to Oskeli through its native messaging host. Chromium runs it as
// a service worker (logic.js imported here), Firefox as a background script after logic.js.
"use strict";

if (typeof OskeliLogic === "undefined" && typeof importScripts === "function") importScripts("logic.js");
const ext = typeof browser !== "undefined" ? browser : chrome;
const L = OskeliLogic;

const MENU_LINK = "oskeli-link";
const MENU_SELECTION = "oskeli-selection";

function settings() {
  return ext.storage.local.get(Object.keys(L.DEFAULTS)).then(L.settingsOf, () => L.settingsOf({}));
}

// Each link with the browser's cookies for it (the site's session travels with the download).
async function withCookies(links) {
  const out = [];
  for (const l of links) {
    let cookies = "";
    try { cookies = L.cookieHeader(await ext.cookies.getAll({ url: l.url })); } catch (e) { cookies = ""; }
    out.push(Object.assign({}, l, { cookies }));
  }
  return out;
}

// Hands the links to Oskeli; resolves to its answer ({accepted: false, error} when the host
// could not be reached).
async function sendToOskeli(links) {
  const s = await settings();
  const message = L.downloadMessage(await withCookies(links), navigator.userAgent, s.startAtOnce);
  if (!message.downloads.length) return { accepted: false, error: "No web link" };
  try {
    return await ext.runtime.sendNativeMessage(L.HOST, message);
  } catch (e) {
    return { accepted: false, error: String(e && e.message || e) };
  }
}

// The links of the page's selection, collected in the page.
function selectedLinks() {
  const sel = window.getSelection();
  if (!sel || sel.rangeCount === 0) return [];
  return Array.from(document.querySelectorAll("a[href]")).filter((a) => sel.containsNode(a, true)).map((a) => a.href);
}

async function onMenu(info, tab) {
  const referrer = (tab && tab.url) || info.pageUrl || "";
  if (info.menuItemId === MENU_LINK) return sendToOskeli([{ url: info.linkUrl, name: "", referrer }]);
  if (info.menuItemId !== MENU_SELECTION || !tab) return null;
  const results = await ext.scripting.executeScript({ target: { tabId: tab.id, allFrames: true }, func: selectedLinks });
  const urls = L.uniqueWebLinks([].concat(...results.map((r) => r.result || [])));
  return sendToOskeli(urls.map((url) => ({ url, name: "", referrer })));
}

// A download the browser began: held while Oskeli is asked, cancelled and removed from the
// browser's list once Oskeli took it, else let go on in the browser.
async function onDownload(item) {
  if (!L.shouldCapture(item, await settings())) return null;
  try { await ext.downloads.pause(item.id); } catch (e) { /* it may have finished already */ }
  const url = item.finalUrl || item.url;
  const answer = await sendToOskeli([{ url, name: L.baseName(item.filename), referrer: item.referrer || "" }]);
  if (L.accepted(answer)) {
    try { await ext.downloads.cancel(item.id); await ext.downloads.erase({ id: item.id }); } catch (e) { /* gone */ }
  } else {
    try { await ext.downloads.resume(item.id); } catch (e) { /* not paused */ }
  }
  return answer;
}

function makeMenus() {
  ext.contextMenus.removeAll(() => {
    ext.contextMenus.create({ id: MENU_LINK, title: "Download with Oskeli", contexts: ["link"] });
    ext.contextMenus.create({ id: MENU_SELECTION, title: "Download all links", contexts: ["selection"] });
  });
}

ext.runtime.onInstalled.addListener(makeMenus);
ext.contextMenus.onClicked.addListener((info, tab) => { onMenu(info, tab); });
ext.downloads.onCreated.addListener((item) => { lastCapture = onDownload(item); });
// The newest capture's outcome, for a look from the extension's own tools.
let lastCapture = null;
