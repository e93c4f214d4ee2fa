// File-type icons: the kind of an entry (folder, document, spreadsheet, presentation, PDF,
// archive, audio, video, code, executable, font, disk image, picture, any other file) by its
// extension, which typeicons.css draws. Others call fileKind; folderview.js puts its class on the entry's icon.
"use strict";

const FILE_KINDS = (function () {
  const table = {
    document: "txt md log doc docx odt rtf tex",
    spreadsheet: "xls xlsx xlsm ods csv tsv",
    presentation: "ppt pptx odp key",
    pdf: "pdf",
    archive: "zip rar 7z gz tar tgz bz2 xz zst lz cab",
    code: "js mjs ts tsx jsx json html htm css scss xml py java c h cpp hpp cc cs go rs rb php sh bash ps1 bat cmd lua kt swift yml yaml toml ini cfg sql",
    executable: "exe msi dll com appimage deb rpm apk",
    font: "ttf otf woff woff2 fon",
    disk: "iso img dmg vhd vhdx vmdk",
  };
  const byExt = new Map();
  for (const kind in table) for (const ext of table[kind].split(" ")) byExt.set(ext, kind);
  return byExt;
})();

function fileKind(entry) {
  if (entry.is_dir) return "folder";
  const name = String(entry.name || "");
  if (isImage(name)) return "picture";
  if (isVideo(name)) return "video";
  if (isAudio(name)) return "audio";
  const dot = name.lastIndexOf(".");
  return (dot > 0 && FILE_KINDS.get(name.slice(dot + 1).toLowerCase())) || "file";
}
