// Lasso selection: dragging on the background of the folder view draws a rectangle and selects
// the entries it touches (with Ctrl held, added to what was selected). The entries hit are found
// from the layout's geometry, not from the drawn elements, so a large folder whose entries are
// drawn only near the visible part is selected whole; the view scrolls while the pointer is held
// near its top or bottom edge.
"use strict";

const LASSO_START_PX = 4;     // the pointer moves this far before a press becomes a lasso
const LASSO_EDGE_PX = 28;     // within this distance of the edge the view scrolls
const LASSO_SCROLL_STEP = 18; // pixels scrolled per frame at the edge, at first
const LASSO_SCROLL_MAX = 240; // and at the most, the pointer held deep in the edge for a while

const lasso = {
  active: false,     // a press on the background is held
  drawing: false,    // it moved far enough to be a lasso
  startX: 0, startY: 0,   // where it began, in the list's content coordinates
  clientX: 0, clientY: 0, // the pointer's last place on screen
  base: [],          // what stays selected whatever the rectangle touches (Ctrl held)
  box: null,         // the rectangle's element
  frame: null,       // the auto-scroll animation frame
  held: 0,           // frames the pointer has stayed in an edge
  swallowClick: false,
};

function lassoSpaceRect() {
  return fv.space.getBoundingClientRect();
}

// The pointer's place in the content coordinates of the list (scrolling moves the space).
function lassoPoint(clientX, clientY) {
  const r = lassoSpaceRect();
  return { x: clientX - r.left, y: clientY - r.top, width: r.width };
}

// Indices of the entries whose tiles or rows meet the rectangle [x0,x1] × [y0,y1] (content
// coordinates, left to right whatever the page's direction).
function lassoHits(x0, y0, x1, y1, width) {
  const n = entryCount();
  const hits = [];
  if (n === 0) return hits;
  if (viewMode === "details") {
    const from = Math.max(0, Math.floor(y0 / ROW_HEIGHT)), to = Math.min(n - 1, Math.floor(y1 / ROW_HEIGHT));
    for (let i = from; i <= to; i++) hits.push(i);
    return hits;
  }
  const rtl = document.documentElement.dir === "rtl";
  const margin = 6, c = fv.columns, size = tileSize;
  // Columns are laid from the inline start: mirror x in a right-to-left page.
  const ax = rtl ? width - x1 : x0, bx = rtl ? width - x0 : x1;
  const rowFrom = Math.max(0, Math.floor(y0 / size)), rowTo = Math.floor(y1 / size);
  for (let row = rowFrom; row <= rowTo; row++) {
    const top = row * size + margin, bottom = (row + 1) * size - margin;
    if (bottom < y0 || top > y1) continue;
    for (let col = 0; col < c; col++) {
      const i = row * c + col;
      if (i >= n) return hits;
      const left = col * size + margin, right = (col + 1) * size - margin;
      if (right < ax || left > bx) continue;
      hits.push(i);
    }
  }
  return hits;
}

function lassoApply() {
  const p = lassoPoint(lasso.clientX, lasso.clientY);
  const x0 = Math.min(lasso.startX, p.x), x1 = Math.max(lasso.startX, p.x);
  const y0 = Math.min(lasso.startY, p.y), y1 = Math.max(lasso.startY, p.y);
  Object.assign(lasso.box.style, { left: x0 + "px", top: y0 + "px", width: (x1 - x0) + "px", height: (y1 - y0) + "px" });
  const paths = lasso.base.slice();
  const have = new Set(paths);
  for (const i of lassoHits(x0, y0, x1, y1, p.width)) {
    const path = pathAtIndex(i);
    if (!have.has(path)) { have.add(path); paths.push(path); }
  }
  if (paths.length === 0) {
    exitSelectMode();
    if (selectedFilePath !== null) clearSelection();
    return;
  }
  selectPaths(paths);
}

function lassoScrollStep() {
  lasso.frame = null;
  if (!lasso.drawing) return;
  const list = $("file-list"), r = list.getBoundingClientRect();
  // Deeper in the edge, and the longer it stays there, the faster the view goes.
  const depth = lasso.clientY < r.top + LASSO_EDGE_PX ? lasso.clientY - (r.top + LASSO_EDGE_PX)
    : lasso.clientY > r.bottom - LASSO_EDGE_PX ? lasso.clientY - (r.bottom - LASSO_EDGE_PX) : 0;
  if (depth === 0) { lasso.held = 0; return; }
  lasso.held++;
  const speed = Math.min(LASSO_SCROLL_MAX, (LASSO_SCROLL_STEP + Math.abs(depth)) * (1 + lasso.held / 20));
  const dy = Math.sign(depth) * Math.round(speed);
  const before = list.scrollTop;
  list.scrollTop = before + dy;
  if (list.scrollTop !== before) lassoApply();
  lasso.frame = requestAnimationFrame(lassoScrollStep);
}

function lassoBegin(e) {
  if (e.button !== 0 || viewIs("downloads") || viewIs("trash") || !fv.space) return;
  if (entryAt(e.target) || e.target.closest(".details-header, .dcol, input, button, a")) return;
  // A press on the scroll bar is not on the content.
  const list = $("file-list");
  if (e.offsetX > list.clientWidth || e.clientX - list.getBoundingClientRect().left > list.clientWidth) return;
  const p = lassoPoint(e.clientX, e.clientY);
  Object.assign(lasso, { active: true, drawing: false, held: 0, startX: p.x, startY: p.y, clientX: e.clientX, clientY: e.clientY });
  const adding = e.ctrlKey || e.metaKey;
  lasso.base = !adding ? [] : selectMode ? selectedFiles.slice() : shownSelection() !== null ? [shownSelection()] : [];
  e.preventDefault();   // no text selection while dragging
}

function lassoMove(e) {
  if (!lasso.active) return;
  lasso.clientX = e.clientX;
  lasso.clientY = e.clientY;
  if (!lasso.drawing) {
    const p = lassoPoint(e.clientX, e.clientY);
    if (Math.abs(p.x - lasso.startX) < LASSO_START_PX && Math.abs(p.y - lasso.startY) < LASSO_START_PX) return;
    lasso.drawing = true;
    lasso.box = document.createElement("div");
    lasso.box.className = "lasso-box";
    fv.space.appendChild(lasso.box);
    if (!lasso.base.length && selectedFilePath !== null) setSingleSelection(null);
  }
  lassoApply();
  if (lasso.frame === null) lasso.frame = requestAnimationFrame(lassoScrollStep);
}

function lassoEnd() {
  if (!lasso.active) return;
  lasso.active = false;
  if (!lasso.drawing) return;
  lasso.drawing = false;
  if (lasso.frame !== null) { cancelAnimationFrame(lasso.frame); lasso.frame = null; }
  if (lasso.box) { lasso.box.remove(); lasso.box = null; }
  // The click that ends the drag must not clear what the lasso selected.
  lasso.swallowClick = true;
  setTimeout(function () { lasso.swallowClick = false; }, 0);
}

function wireLasso() {
  const fl = $("file-list");
  fl.addEventListener("mousedown", lassoBegin);
  document.addEventListener("mousemove", lassoMove);
  document.addEventListener("mouseup", lassoEnd);
  window.addEventListener("blur", lassoEnd);
  document.addEventListener("click", function (e) {
    if (!lasso.swallowClick) return;
    lasso.swallowClick = false;
    e.stopPropagation();
    e.preventDefault();
  }, true);
}
