// Where the program opens and the Frequent File banner: the settings "Open at start" (the first
// drive, Home, or the last folder shown) and "Show the Frequent File banner".
// State: openAtStart ("drive", "home" or "last"), startFolder (the kept last folder).
// Others call takeStartSettings (startup.js, with the settings record), openStartFolder
// (startup.js), noteFolderShown (browsing.js) and the setters the settings dialog uses.
"use strict";

const START_CHOICES = [["drive", "First drive"], ["home", "Home"], ["last", "Last folder shown"]];

let openAtStart = "drive";
let startFolder = "";

function takeStartSettings(cfg) {
  openAtStart = START_CHOICES.some(function (c) { return c[0] === cfg.open_at_start; }) ? cfg.open_at_start : "drive";
  startFolder = typeof cfg.last_folder === "string" ? cfg.last_folder : "";
  showBanner(cfg.show_frequent_file !== false);
}

function startChoiceLabel(choice) {
  const found = START_CHOICES.find(function (c) { return c[0] === choice; });
  return tr(found ? found[1] : START_CHOICES[0][1]);
}

// Opens the folder the setting names; the first drive when that is not there any more.
function openStartFolder(firstDrive) {
  if (openAtStart === "home" && backend.get_special_folder) {
    backend.get_special_folder("home", function (path) { navigateTo(typeof path === "string" && path !== "" ? path : firstDrive); });
  } else if (openAtStart === "last" && startFolder !== "" && backend.path_kind) {
    const last = startFolder;
    backend.path_kind(last, function (kind) { navigateTo(kind === "folder" ? last : firstDrive); });
  } else {
    navigateTo(firstDrive);
  }
}

// Every folder shown is kept while the program opens at the last one.
function noteFolderShown(path) {
  if (openAtStart !== "last" || !backend || !backend.set_last_folder || path === startFolder) return;
  startFolder = path;
  backend.set_last_folder(path);
}

function chooseOpenAtStart(choice) {
  openAtStart = choice;
  startFolder = "";
  if (backend) backend.set_open_at_start(choice);
  if (choice === "last" && currentPath) noteFolderShown(currentPath);
}

function showBanner(on) {
  $("app").classList.toggle("no-banner", !on);
  syncCheck("set-frequent-check", on);
}

function chooseBannerShown(on) {
  showBanner(on);
  if (backend) backend.set_show_frequent_file(on);
}
