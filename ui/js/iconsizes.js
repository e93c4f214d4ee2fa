// The icon view's size: small, medium, large or extra large, changed with Ctrl+wheel over the
// list and Ctrl+= / Ctrl+- and kept in the settings. State: iconSize.
// Others call applyIconSize (startup.js, with the saved value) and stepIconSize (keyboard.js).
"use strict";

// [name, the tile with its margins in px]; the style sheet sizes the tile, icon and thumbnail.
const ICON_SIZES = [["small", 84], ["medium", 112], ["large", 148], ["xl", 196]];

let iconSize = "medium";

function iconSizeIndex(name) {
  return ICON_SIZES.findIndex(function (s) { return s[0] === name; });
}

function applyIconSize(name) {
  const i = iconSizeIndex(name);
  const size = ICON_SIZES[i < 0 ? 1 : i];
  iconSize = size[0];
  setTileSize(size[1]);
  const list = $("file-list");
  // Medium is the style sheet's own size: it needs no class.
  ICON_SIZES.forEach(function (s) { list.classList.toggle("icon-size-" + s[0], s[0] === iconSize && s[0] !== "medium"); });
}

// One size larger (1) or smaller (-1). In the details view a larger size goes to the icons.
function stepIconSize(step) {
  if (viewIs("downloads") || viewIs("trash")) return;
  if (viewMode === "details") {
    if (step > 0) setViewMode("icons");
    return;
  }
  const next = ICON_SIZES[Math.max(0, Math.min(ICON_SIZES.length - 1, iconSizeIndex(iconSize) + step))][0];
  if (next === iconSize) return;
  applyIconSize(next);
  if (backend) backend.set_icon_size(next);
  const keep = selectedFilePath !== null ? indexOfPath(selectedFilePath) : -1;
  fv.keepScroll = true;
  renderEntries(shownListing);
  if (keep >= 0) revealIndex(keep);
}

function wireIconSizes() {
  // Ctrl+wheel would zoom the whole page.
  $("file-list").addEventListener("wheel", function (e) {
    if (!(e.ctrlKey || e.metaKey)) return;
    e.preventDefault();
    if (e.deltaY !== 0) stepIconSize(e.deltaY < 0 ? 1 : -1);
  }, { passive: false });
}
