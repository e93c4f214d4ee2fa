// Add-download dialog.
"use strict";

function autoDownload(url, name) {
  $("dl-url").value = url;
  $("dl-filename").value = name;
  openModal("download-overlay");
}
