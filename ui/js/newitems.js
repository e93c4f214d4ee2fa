// Items the user has just made or pasted: selected and scrolled into view once a listing shows
// them, and the free name a new folder is offered ("New folder", else "New folder (2)", …).
// State: pendingReveal (the paths waiting for a listing that shows them).
// Others call revealWhenListed (dialogs.js, selection.js) right after asking for the listing,
// revealPending (folderview.js's renderEntries) and freeNewFolderName (dialogs.js).
"use strict";

const NEW_FOLDER_NAME = "New folder";

let pendingReveal = null;

function revealWhenListed(paths) {
  pendingReveal = paths.slice();
}

// One item becomes the single selection, several the select-mode set; the first is scrolled to.
// Live re-lists that come first show them too; the listing asked for (`live` false) is the last
// that waits for them.
function revealPending(live) {
  if (!pendingReveal) return;
  const paths = pendingReveal;
  if (!live) pendingReveal = null;
  if (viewIs("downloads") || viewIs("trash") || viewIs("search")) return;
  const shown = shownOnly(paths);
  if (shown.length === 0) return;
  if (shown.length === 1) {
    exitSelectMode();
    setSingleSelection(shown[0]);
  } else {
    selectPaths(shown);
  }
  const first = inShownOrder(shown)[0];
  revealIndex(indexOfPath(first));
  updateStatusBar();
}

// The first of "New folder", "New folder (2)", "New folder (3)", … that no shown entry has, in
// any case.
function freeNewFolderName() {
  const prefix = NEW_FOLDER_NAME.toLowerCase();
  const taken = new Set();
  for (let i = 0, n = entryCount(); i < n; i++) {
    const name = String(nameAtIndex(i)).toLowerCase();
    if (name.startsWith(prefix)) taken.add(name);
  }
  if (!taken.has(prefix)) return NEW_FOLDER_NAME;
  let n = 2;
  while (taken.has(prefix + " (" + n + ")")) n++;
  return NEW_FOLDER_NAME + " (" + n + ")";
}
