// The details view's column widths: the Date modified, Type and Size columns are resized by
// dragging the grip at their end edge, and the widths are kept in the settings. Name takes what
// is left. State: columnWidths (px by column), the drag under way.
// Others call applyColumnWidths (startup.js, with the saved text) and columnGripHtml
// (folderview.js's header).
"use strict";

const COLUMN_DEFAULTS = { date: 150, type: 120, size: 82 };
const COLUMN_MIN = 48, COLUMN_MAX = 600;

let columnWidths = Object.assign({}, COLUMN_DEFAULTS);
let columnDrag = null;

function clampColumn(px) { return Math.max(COLUMN_MIN, Math.min(COLUMN_MAX, Math.round(px))); }

function showColumnWidths() {
  const list = $("file-list");
  Object.keys(COLUMN_DEFAULTS).forEach(function (c) { list.style.setProperty("--col-" + c, columnWidths[c] + "px"); });
}

// `saved`: the settings' JSON text of { date, type, size }; missing or odd values keep the defaults.
function applyColumnWidths(saved) {
  const v = parseObject(saved);
  columnWidths = Object.assign({}, COLUMN_DEFAULTS);
  Object.keys(COLUMN_DEFAULTS).forEach(function (c) {
    if (typeof v[c] === "number" && isFinite(v[c])) columnWidths[c] = clampColumn(v[c]);
  });
  showColumnWidths();
}

function columnGripHtml(column) {
  return COLUMN_DEFAULTS[column] ? '<span class="col-grip" data-col="' + column + '" aria-hidden="true"></span>' : "";
}

function wireColumnWidths() {
  const list = $("file-list");
  list.addEventListener("mousedown", function (e) {
    const grip = e.button === 0 && e.target.closest(".col-grip");
    if (!grip) return;
    e.preventDefault();
    e.stopPropagation();
    const column = grip.getAttribute("data-col");
    columnDrag = { column: column, x: e.clientX, from: columnWidths[column], rtl: document.documentElement.getAttribute("dir") === "rtl" };
  });
  document.addEventListener("mousemove", function (e) {
    if (!columnDrag) return;
    const dx = (e.clientX - columnDrag.x) * (columnDrag.rtl ? -1 : 1);
    columnWidths[columnDrag.column] = clampColumn(columnDrag.from + dx);
    showColumnWidths();
  });
  document.addEventListener("mouseup", function () {
    if (!columnDrag) return;
    columnDrag = null;
    if (backend && backend.set_column_widths) backend.set_column_widths(JSON.stringify(columnWidths));
  });
  // The click that ends a drag on the grip is not a click on the column: it does not sort.
  list.addEventListener("click", function (e) {
    if (e.target.closest(".col-grip")) e.stopPropagation();
  }, true);
}
