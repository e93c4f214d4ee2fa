// Extraction entries of the item menu: "Extract here", "Extract to “name\”" and "Extract…" (a
// folder typed or chosen in a dialog) for every archive ending the host extracts. Each asks the
// paste's question about items in the way first; Cancel extracts nothing.
// An archive with encrypted entries asks for its password first; the password lives only in the
// dialog's field until it is handed to the host, and the field is emptied then.
// State: archiveEndings (from the host, lower case), extractArchive (the dialog's archive),
// passwordThen (what the password dialog's answer goes to).
// Others call loadArchiveEndings, extractMenuEntries and wireExtract; selection.js has extractHere.
"use strict";

// Until the host answers, zip alone (every build extracts it).
let archiveEndings = [".zip"];
let extractArchive = null;
let passwordThen = null;

function loadArchiveEndings() {
  if (!backend || typeof backend.archive_endings !== "function") return;
  backend.archive_endings(function (text) {
    const list = parseList(text).filter(function (e) { return typeof e === "string" && e.charAt(0) === "."; });
    if (list.length) archiveEndings = list;
  });
}

// The longest archive ending of the name ("work.tar.gz" gives ".tar.gz"), "" for none.
function archiveEndingOf(path) {
  const name = baseName(path).toLowerCase();
  let found = "";
  archiveEndings.forEach(function (e) {
    if (e.length > found.length && name.length > e.length && name.endsWith(e)) found = e;
  });
  return found;
}

// The folder "Extract to" makes: the archive's name without its ending.
function extractFolderOf(path) {
  const name = baseName(path);
  return name.slice(0, name.length - archiveEndingOf(path).length);
}

function parentOf(path) {
  const i = path.lastIndexOf("\\");
  return i <= 2 ? path.slice(0, 3) : path.slice(0, i);
}

function joinWin(folder, name) { return folder.endsWith("\\") ? folder + name : folder + "\\" + name; }

// Extracts into `destination` ("" for "Extract here") after the password, if the archive needs
// one, and the paste's question.
function extractInto(archive, destination) {
  if (!backend || conflictOpen()) return;
  hideContextMenu();
  backend.archive_needs_password(archive, function (needs) {
    if (needs !== true) { extractAnswered(archive, destination, null); return; }
    askPassword(archive, function (password) { extractAnswered(archive, destination, password); });
  });
}

function extractAnswered(archive, destination, password) {
  backend.archive_conflicts(archive, destination, function (text) {
    askPasteConflicts(parseList(text), function (decisions) {
      if (!decisions) return;
      startExtractJob(archive, destination, decisions, password === null ? "" : password);
    }, "conflictFromArchive");
  });
}

function askPassword(archive, then) {
  passwordThen = then;
  $("password-title").textContent = baseName(archive);
  $("password-input").value = "";
  openModal("password-modal");
  $("password-input").focus();
}

function closePasswordModal() {
  passwordThen = null;
  $("password-input").value = "";
  closeModal("password-modal");
}

function submitPassword() {
  const field = $("password-input");
  const then = passwordThen;
  const password = field.value;
  if (!then || password === "") { shakeField(field); return; }
  closePasswordModal();
  then(password);
}

function extractMenuEntries(path) {
  if (!archiveEndingOf(path)) return [];
  const folder = extractFolderOf(path);
  return [
    { label: tr("Extract here"), action: function () { extractHere(path); } },
    { label: tr("Extract to \u201c") + folder + "\\\u201d", action: function () { extractInto(path, joinWin(parentOf(path), folder)); } },
    { label: tr("Extract…"), action: function () { openExtractModal(path); } },
  ];
}

function openExtractModal(archive) {
  hideContextMenu();
  extractArchive = archive;
  $("extract-title").textContent = "Extract " + baseName(archive);
  const field = $("extract-input");
  field.value = joinWin(parentOf(archive), extractFolderOf(archive));
  openModal("extract-modal");
  field.focus();
  field.select();
}

function closeExtractModal() {
  extractArchive = null;
  closeModal("extract-modal");
}

function submitExtract() {
  const field = $("extract-input");
  const destination = field.value.trim();
  if (!extractArchive || !/^[A-Za-z]:\\/.test(destination)) {
    shakeField(field);
    return;
  }
  const archive = extractArchive;
  closeExtractModal();
  extractInto(archive, destination);
}

function wireExtract() {
  $("extract-submit-btn").addEventListener("click", submitExtract);
  $("password-submit-btn").addEventListener("click", submitPassword);
  document.querySelectorAll("#password-modal .password-cancel").forEach(function (b) {
    b.addEventListener("click", closePasswordModal);
  });
  // A click beside the dialog closes it too (shell.js): the typed password goes with it.
  $("password-modal").addEventListener("click", function (e) {
    if (e.target === $("password-modal")) closePasswordModal();
  });
  document.querySelectorAll("#extract-modal .extract-cancel").forEach(function (b) {
    b.addEventListener("click", closeExtractModal);
  });
}
