// What the file area shows: "folder" (a folder's entries), "search" (results of a search in
// that folder), "downloads" (the download manager) or "trash" (the Recycle Bin). One kind at a
// time; each area that shows one sets it as it opens and closes its view.
// State: shownKind. Others call viewIs, shownViewKind and setViewKind.
"use strict";

let shownKind = "folder";

function viewIs(kind) { return shownKind === kind; }
function shownViewKind() { return shownKind; }
function setViewKind(kind) { shownKind = kind; }
