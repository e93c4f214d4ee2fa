// "Compress to…": a dialog for the archive's name, format (those the host writes) and level;
// the archive goes beside the first item, numbered when the name is taken.
// State: packFormats (from the host), compressPaths (the dialog's items).
// Others call loadPackFormats, openCompressModal and wireCompress.
"use strict";

const PACK_ENDINGS = { "zip": ".zip", "7z": ".7z", "tar.gz": ".tar.gz", "tar.zst": ".tar.zst" };
let packFormats = ["zip"];
let compressPaths = [];

function loadPackFormats() {
  if (!backend || typeof backend.archive_pack_formats !== "function") return;
  backend.archive_pack_formats(function (text) {
    const list = parseList(text).filter(function (f) { return PACK_ENDINGS[f] !== undefined; });
    if (list.length) packFormats = list;
  });
}

function openCompressModal(paths) {
  hideContextMenu();
  if (paths.length === 0) return;
  compressPaths = paths.slice();
  const select = $("compress-format");
  select.innerHTML = "";
  packFormats.forEach(function (f) {
    const o = document.createElement("option");
    o.value = f;
    o.textContent = f;
    select.appendChild(o);
  });
  $("compress-level").value = "normal";
  const one = baseName(paths[0]);
  const dot = one.lastIndexOf(".");
  $("compress-name").value = paths.length > 1 ? "Archive" : (dot > 0 ? one.slice(0, dot) : one);
  openModal("compress-modal");
  $("compress-name").focus();
  $("compress-name").select();
}

function closeCompressModal() {
  compressPaths = [];
  closeModal("compress-modal");
}

function submitCompress() {
  const field = $("compress-name");
  const name = field.value.trim();
  if (refuseName(name, field) || !backend || compressPaths.length === 0) return;
  const format = $("compress-format").value;
  const destination = joinWin(parentOf(compressPaths[0]), name + PACK_ENDINGS[format]);
  startCompressJob(compressPaths, destination, format, $("compress-level").value);
  closeCompressModal();
}

function wireCompress() {
  $("compress-submit-btn").addEventListener("click", submitCompress);
  document.querySelectorAll("#compress-modal .compress-cancel").forEach(function (b) {
    b.addEventListener("click", closeCompressModal);
  });
}
