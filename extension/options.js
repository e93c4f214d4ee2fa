// The options page: the capture of downloads and how Oskeli takes them, kept in storage.local.
"use strict";

const ext = typeof browser !== "undefined" ? browser : chrome;
const $ = (id) => document.getElementById(id);

function show(s) {
  $("capture").checked = s.capture;
  $("min-size").value = String(s.minSizeMB);
  $("types").value = s.types.join(" ");
  $("start-at-once").checked = s.startAtOnce;
}

function save() {
  const s = OskeliLogic.settingsOf({
    capture: $("capture").checked, minSizeMB: Number($("min-size").value),
    types: OskeliLogic.parseTypes($("types").value), startAtOnce: $("start-at-once").checked,
  });
  ext.storage.local.set(s).then(() => { $("saved").textContent = "Saved"; });
}

ext.storage.local.get(Object.keys(OskeliLogic.DEFAULTS)).then((stored) => show(OskeliLogic.settingsOf(stored)));
for (const id of ["capture", "min-size", "types", "start-at-once"]) $(id).addEventListener("change", save);
