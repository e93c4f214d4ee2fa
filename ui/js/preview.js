// Preview pane beside the file list.
"use strict";

let previewEnabled = false;

function setPreviewEnabled(flag) {
  previewEnabled = flag;
  syncCheck("preview-check", flag);
  $("preview-pane").style.display = flag && !isDownloadsView ? "block" : "none";
}

function togglePreview() {
  setPreviewEnabled($("preview-check").checked);
  if (backend) backend.set_preview_enabled(previewEnabled);
}

function showPreview(path) {
  $("preview-pane").innerHTML = '<div class="preview-name">' + escapeHtml(String(path).split("\\").pop()) + "</div>";
}

function stopPreviewAudio() {
  if (window._previewAudio) {
    window._previewAudio.pause();
    window._previewAudio = null;
  }
}
