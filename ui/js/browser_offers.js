// Downloads a browser handed over (the Oskeli extension, through its native messaging host):
// the host keeps them until the page takes them, when it says "downloads_offered" and once
// start-up is through. One link opens the add-download dialog filled in, several the "Add
// several…" dialog; with the extension set to start at once they start in the folder downloads
// were saved to last.
// State: whether start-up is through. startup.js calls onDownloadsOffered and takeOfferedDownloads.
"use strict";

let offersReady = false;

function onDownloadsOffered() { if (offersReady) takeOfferedDownloads(); }

function takeOfferedDownloads() {
  offersReady = true;
  if (!backend || typeof backend.take_offered_downloads !== "function") return;
  Promise.resolve(backend.take_offered_downloads()).then(function (json) {
    let links = [];
    try { links = JSON.parse(json); } catch (e) { links = []; }
    if (Array.isArray(links) && links.length) showOfferedDownloads(links);
  }, function () {});
}

function showOfferedDownloads(links) {
  if (links.length === 1) {
    const l = links[0];
    if (l.start) { autoDownload(l.url, l.name); return; }
    if (!viewIs("downloads")) toggleDownloadsView();
    openDownloadOverlay(l.url, l.referrer);
    if (l.name) {
      setDlName(l.name);
      refreshDlNameHint();
    }
    return;
  }
  if (links.some(function (l) { return l.start; })) startOfferedLinks(links);
  else {
    if (!viewIs("downloads")) toggleDownloadsView();
    openAddSeveral(links.map(function (l) { return l.url; }));
  }
}

function startOfferedLinks(links) {
  if (!viewIs("downloads")) toggleDownloadsView();
  const begin = function (folder) {
    if (typeof folder !== "string" || folder === "") return;
    links.forEach(function (l) { backend.start_external_download_fast(l.url, l.name || nameFromUrl(l.url), folder); });
    showToast(t("dlLinksStarted").replace("{count}", String(links.length)));
  };
  if (dlSaveFolder) begin(dlSaveFolder);
  else backend.get_special_folder("downloads", begin);
}
