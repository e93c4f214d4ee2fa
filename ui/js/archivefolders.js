// Archives opened as folders: an archive (any ending the host extracts) opens in the file view
// unless the setting "Open archives as folders" is off. A place inside one is the archive's path,
// "|" and the path inside it ("C:\a\work.zip|\Work\Reports"), the form the host reads; an archive
// inside one opens the same way behind another "|". The view is read-only: its entries are
// previewed and opened through copies the host makes, and copied out by paste or drag with the
// paste's question.
// State: archivesAsFolders (the setting).
// Others call insideArchive, takeArchiveSettings (startup.js), listArchivePlace (browsing.js),
// openFromArchive (folderview.js), previewArchiveEntry (preview.js), pasteFromArchive
// (selection.js), refusedInArchive (the dialogs that would change the folder shown) and
// wireArchiveFolders (startup.js).
"use strict";

let archivesAsFolders = true;

function insideArchive(path) { return String(path).indexOf("|") >= 0; }

function takeArchiveSettings(cfg) {
  archivesAsFolders = cfg.open_archives_as_folders !== false;
  syncCheck("set-archives-check", archivesAsFolders);
}

function listArchivePlace(path) {
  if (typeof backend.list_archive === "function") backend.list_archive(path);
}

// Opens the entry where it differs from a folder's: an archive as a folder, a file inside an
// archive through its copy. False when the entry is opened as any other.
function openFromArchive(entry) {
  if (!backend || entry.is_dir) return false;
  if (archivesAsFolders && archiveEndingOf(entry.path) !== "" && typeof backend.list_archive === "function") {
    navigateTo(entry.path + "|");
    return true;
  }
  if (!insideArchive(entry.path)) return false;
  backend.archive_entry_file(entry.path, function (copy) {
    if (typeof copy === "string" && copy !== "") backend.open_file(copy);
    else showToast(t("archiveEntryUnread"));
  });
  return true;
}

// The preview of a file inside an archive: pictures and text from its copy, with the limits of
// any other file.
function previewArchiveEntry(path, current) {
  if (!backend || !(isImage(path) || isText(path))) { showPreviewMessage("Preview not available", true); return; }
  backend.archive_entry_file(path, function (copy) {
    if (!current()) return;
    if (typeof copy !== "string" || copy === "") { showPreviewMessage("Preview failed", false); return; }
    if (isImage(path)) previewPicture(copy, current);
    else previewText(copy, current);
  });
}

// Whether the folder shown is inside an archive, which nothing changes: says so when it is.
function refusedInArchive() {
  if (!insideArchive(currentPath)) return false;
  showToast(t("archiveReadOnly"));
  return true;
}

// A paste or drop that involves an archive: into one is refused (archives are read-only), from
// one copies the entries out after the paste's question (a cut copies too). False when neither.
function pasteFromArchive(paths, destination, onStarted) {
  if (insideArchive(destination)) { showToast(t("archiveReadOnly")); return true; }
  if (!paths.some(insideArchive)) return false;
  if (!paths.every(insideArchive) || !backend || pasteBusy || conflictOpen()) return true;
  const sources = JSON.stringify(paths);
  hideContextMenu();
  setPasteBusy(true);
  backend.archive_copy_conflicts(sources, destination, function (text) {
    setPasteBusy(false);
    askPasteConflicts(parseList(text), function (decisions) {
      if (!decisions) return;
      const answers = JSON.stringify(decisions);
      runFileJob(function (cb) { backend.archive_copy_out(sources, destination, answers, cb); }, function () {});
      onStarted();
    }, "conflictFromArchive");
  });
  return true;
}

function wireArchiveFolders() {
  $("set-archives-check").addEventListener("change", function () {
    archivesAsFolders = $("set-archives-check").checked;
    syncCheck("set-archives-check", archivesAsFolders);
    if (backend) backend.set_open_archives_as_folders(archivesAsFolders);
  });
}
