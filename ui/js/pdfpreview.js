// PDF in the preview pane: one page at the pane's width with its text selectable, the page count
// and paging. pdf.js is not part of the page: the first PDF preview asks the host for it
// (`get_page_library`) and runs it as module scripts carrying the page's nonce; its decoder runs
// in the page as well (no worker, no eval). The file is read in the pieces pdf.js asks for
// (`read_file_part`), so a large document shows its first page without being read whole.
// Nothing in a PDF runs: pdf.js's scripting is never loaded.
// State: pdfLibrary (the promise of the loaded library), pdfShown (the document in the pane).
// preview.js calls isPdf, canPreviewPdf, previewPdf and dropPdf.
"use strict";

const PDF_CHUNK_BYTES = 1024 * 1024;   // what pdf.js asks for at once; the host gives up to 4 MiB a call

let pdfLibrary = null;
let pdfShown = null;   // { task, doc, page, path } of the PDF in the pane
let pdfTask = null;    // the loading of the PDF asked for last

function isPdf(path) { return lastExtension(path) === "pdf"; }

function canPreviewPdf() { return !!backend && typeof backend.get_page_library === "function"; }

// Runs a module's text as a script of the page; resolves once it has run.
function runModule(text, doneEvent) {
  return new Promise(function (resolve, reject) {
    if (typeof text !== "string" || text === "") { reject(new Error("library missing")); return; }
    const nonce = (document.querySelector("script[nonce]") || {}).nonce || "";
    const el = document.createElement("script");
    el.type = "module";
    if (nonce) el.nonce = nonce;
    window.addEventListener(doneEvent, function () { resolve(); }, { once: true });
    // The module may name its own "Event": the page's is reached through globalThis.
    el.textContent = text + "\nglobalThis.dispatchEvent(new globalThis.Event(" + JSON.stringify(doneEvent) + "));\n";
    document.head.appendChild(el);
  });
}

function loadPdfLibrary() {
  if (pdfLibrary) return pdfLibrary;
  pdfLibrary = Promise.resolve(backend.get_page_library("pdf-worker"))
    .then(function (worker) { return runModule(worker, "oskeli-pdf-worker-ready"); })
    .then(function () { return backend.get_page_library("pdf"); })
    .then(function (lib) { return runModule(lib, "oskeli-pdf-ready"); })
    .then(function () {
      if (!window.pdfjsLib) throw new Error("pdf.js did not load");
      return window.pdfjsLib;
    });
  pdfLibrary.catch(function () { pdfLibrary = null; });
  return pdfLibrary;
}

// The document shown before goes with its pages' memory.
function dropPdf() {
  if (pdfTask) pdfTask.destroy().catch(function () {});
  pdfTask = null;
  pdfShown = null;
}

function previewPdf(path, current) {
  dropPdf();
  showPreviewMessage(tr("Loading…"), true);
  let lib;
  const entry = shownEntry(path);
  const size = entry ? Number(entry.size) : 0;
  loadPdfLibrary().then(function (l) {
    lib = l;
    if (!current()) return null;
    if (!(size > 0)) throw new Error("no size");
    return firstPdfPart(path, size).then(function (first) {
      const transport = new lib.PDFDataRangeTransport(size, first);
      transport.requestDataRange = function (begin, end) {
        readFileBytes(path, begin, end - begin).then(function (bytes) { transport.onDataRange(begin, bytes); },
          function () { transport.abort(); });
      };
      const task = lib.getDocument({
        range: transport, length: size, rangeChunkSize: PDF_CHUNK_BYTES, disableAutoFetch: true, disableStream: true,
        isEvalSupported: false, enableXfa: false, useWorkerFetch: false, stopAtErrors: false,
      });
      pdfTask = task;
      return task.promise;
    });
  }).then(function (doc) {
    if (!doc || !current()) return;
    pdfShown = { doc: doc, page: 1, path: path };
    drawPdfPage(lib, current);
  }).catch(function () {
    // A file pdf.js cannot read is one without a preview, as any other such file.
    if (current()) showPreviewMessage(tr("Preview not available"), true);
  });
}

// The start of the file, which pdf.js reads before anything else.
function firstPdfPart(path, size) { return readFileBytes(path, 0, Math.min(size, PDF_CHUNK_BYTES)); }

function drawPdfPage(lib, current) {
  const shown = pdfShown;
  shown.doc.getPage(shown.page).then(function (page) {
    if (!current() || pdfShown !== shown) return;
    const pane = previewPane();
    const width = Math.max(120, pane.clientWidth - 24);
    const base = page.getViewport({ scale: 1 });
    const scale = width / base.width;
    const viewport = page.getViewport({ scale: scale });
    const ratio = window.devicePixelRatio || 1;

    const wrap = document.createElement("div");
    wrap.className = "pdf-preview";
    const bar = document.createElement("div");
    bar.className = "pdf-bar";
    const prev = previewButton("‹", function () { turnPdfPage(lib, current, -1); });
    const next = previewButton("›", function () { turnPdfPage(lib, current, 1); });
    prev.setAttribute("aria-label", tr("Previous page"));
    next.setAttribute("aria-label", tr("Next page"));
    prev.disabled = shown.page <= 1;
    next.disabled = shown.page >= shown.doc.numPages;
    const count = document.createElement("span");
    count.className = "pdf-count";
    count.textContent = tr("Page {n} of {total}").replace("{n}", shown.page).replace("{total}", shown.doc.numPages);
    bar.append(prev, count, next);

    const sheet = document.createElement("div");
    sheet.className = "pdf-sheet";
    sheet.style.width = Math.floor(viewport.width) + "px";
    sheet.style.height = Math.floor(viewport.height) + "px";
    sheet.style.setProperty("--scale-factor", String(scale));
    sheet.style.setProperty("--total-scale-factor", String(scale));
    const canvas = document.createElement("canvas");
    canvas.width = Math.floor(viewport.width * ratio);
    canvas.height = Math.floor(viewport.height * ratio);
    canvas.style.width = Math.floor(viewport.width) + "px";
    canvas.style.height = Math.floor(viewport.height) + "px";
    const text = document.createElement("div");
    text.className = "pdf-text-layer";
    sheet.append(canvas, text);
    wrap.append(bar, sheet);
    emptyPreviewPane().appendChild(wrap);

    page.render({
      canvas: canvas, canvasContext: canvas.getContext("2d"), viewport: viewport,
      transform: ratio !== 1 ? [ratio, 0, 0, ratio, 0, 0] : null,
    }).promise.catch(function () {});
    page.getTextContent().then(function (content) {
      if (!current() || pdfShown !== shown) return;
      new lib.TextLayer({ textContentSource: content, container: text, viewport: viewport }).render()
        .then(function () { sheet.setAttribute("data-text-ready", "true"); }, function () {});
    }, function () {});
  }, function () {
    if (current()) showPreviewMessage(tr("Cannot preview this file"), true);
  });
}

function turnPdfPage(lib, current, step) {
  if (!pdfShown) return;
  const to = pdfShown.page + step;
  if (to < 1 || to > pdfShown.doc.numPages) return;
  pdfShown.page = to;
  drawPdfPage(lib, current);
}
