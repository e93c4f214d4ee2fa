// The settings dialog: theme, language, default download drive, the folder opened at start, the
// Frequent File banner, default file manager, updates and the about line. State: updateInfo (the last update check's answer).
// Others call closeSettingsModal; startup.js calls buildSetDriveMenu and wireSettings.
"use strict";

let updateInfo = null;

function openSettingsModal() {
  setDropdownButton($("set-drive-btn"), currentDrive);
  setDropdownButton($("set-start-btn"), startChoiceLabel(openAtStart));
  openModal("settings-modal");
  refreshDefaultStatus();
}

function closeSettingsModal() {
  SETTINGS_MENUS.forEach(function (p) { closeMenu($(p[1])); });
  closeModal("settings-modal");
}

function buildSetDriveMenu() {
  $("set-drive-menu").innerHTML = drives.map(function (d) {
    return '<div class="dd-row" data-drive="' + attr(d) + '">' + escapeHtml(d) + "</div>";
  }).join("");
}

function refreshDefaultStatus() {
  if (!backend) return;
  backend.is_default_explorer(function (isDefault) {
    $("default-status").textContent = tr(isDefault === true ? "Status: Oskeli is the default" : "Status: Windows default");
  });
}

function setAsDefault() {
  if (!backend) return;
  backend.set_default_explorer(function (answer) {
    showToast(answer === "ok" ? "Oskeli set as default file explorer" : "Failed: " + (answer === undefined || answer === null ? "" : answer));
    refreshDefaultStatus();
  });
}

function restoreDefault() {
  if (!backend) return;
  backend.unset_default_explorer(function () {
    showToast("Restored Windows default");
    refreshDefaultStatus();
  });
}

function readUpdateStatus(text) {
  try {
    const v = typeof text === "string" ? JSON.parse(text) : null;
    if (v && typeof v === "object") return v;
  } catch (e) { /* unreadable: reported below */ }
  return { status: "error", notes: "bad response" };
}

function showUpdateStatus(info) {
  const status = $("update-status"), dl = $("dl-update-btn");
  const notes = info.notes ? String(info.notes) : "";
  dl.style.display = "none";
  status.style.color = "";
  if (info.status === "available") {
    status.textContent = "Update available: v" + info.latest + (notes ? " — " + notes : "");
    status.style.color = "var(--success)";
    dl.textContent = "Download v" + info.latest;
    dl.style.display = "";
  } else if (info.status === "up_to_date") {
    status.textContent = "You are up to date (v" + (info.latest || info.current || "") + ").";
  } else {
    status.textContent = "Could not check for updates." + (notes ? " (" + notes + ")" : "");
    status.style.color = "var(--danger)";
  }
}

function checkForUpdates() {
  if (!backend) return;
  const btn = $("check-updates-btn");
  btn.disabled = true;
  btn.textContent = "Checking…";
  $("dl-update-btn").style.display = "none";
  backend.check_updates(function (text) {
    btn.disabled = false;
    btn.textContent = "Check for updates";
    updateInfo = readUpdateStatus(text);
    showUpdateStatus(updateInfo);
  });
}

function downloadUpdate() {
  if (!updateInfo || !updateInfo.url || !backend) return;
  backend.download_update(updateInfo.url);
  showToast("Update download started — open it from the Downloads view when finished.");
}

function wireSettings() {
  $("settings-btn").addEventListener("click", openSettingsModal);
  $("set-drive-menu").addEventListener("click", function (e) {
    const row = e.target.closest(".dd-row");
    if (!row) return;
    setCurrentDrive(row.getAttribute("data-drive"));
    setDropdownButton($("set-drive-btn"), currentDrive);
    closeMenu($("set-drive-menu"));
    if (backend) backend.set_download_drive(currentDrive);
  });
  $("set-start-menu").innerHTML = START_CHOICES.map(function (c) {
    return '<div class="dd-row" data-start="' + c[0] + '">' + escapeHtml(c[1]) + "</div>";
  }).join("");
  $("set-start-menu").addEventListener("click", function (e) {
    const row = e.target.closest(".dd-row");
    if (!row) return;
    chooseOpenAtStart(row.getAttribute("data-start"));
    setDropdownButton($("set-start-btn"), startChoiceLabel(openAtStart));
    closeMenu($("set-start-menu"));
  });
  $("set-frequent-check").addEventListener("change", function () { chooseBannerShown($("set-frequent-check").checked); });
  $("set-default-btn").addEventListener("click", setAsDefault);
  $("unset-default-btn").addEventListener("click", restoreDefault);
  $("check-updates-btn").addEventListener("click", checkForUpdates);
  $("dl-update-btn").addEventListener("click", downloadUpdate);
}
