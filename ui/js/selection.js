// Selection: the single selection and select mode with its set of paths.
"use strict";

let selectedFilePath = null;
let selectMode = false;
let selectedFiles = [];
let selectAnchor = -1;

function itemClick(event, entry, index) {
  selectAnchor = index;
  if (selectMode) return;
  selectedFilePath = entry.path;
  refreshEntryMarks();
  if (previewEnabled) showPreview(entry.path);
  updateStatusBar();
}

function clearSelection() {
  selectedFilePath = null;
  refreshEntryMarks();
  updateStatusBar();
}

function exitSelectMode() {
  if (!selectMode) return;
  selectMode = false;
  selectedFiles = [];
  refreshEntryMarks();
  updateStatusBar();
}

function wireSelection() {
  // A click on the empty background of the file list clears the single selection.
  $("file-list").addEventListener("click", function (e) {
    if (!selectMode && !e.target.closest(".file-item, .details-row, .details-header")) clearSelection();
  });
}
