// The "Log in" dialog of a download whose server asks for a login (HTTP 401): the user name and
// password go to the host with the job, which tries again; "Remember" keeps them for the server
// in the system's secret store.
// State: the job the dialog is for. downloads.js calls openDownloadLogin; startup.js wireDownloadLogin.
"use strict";

// The host's error text of such a job.
const DL_NEEDS_LOGIN = "The server asks for a login";

let dlLoginJob = "";

function openDownloadLogin(r) {
  dlLoginJob = r.id;
  let host = "";
  try { host = new URL(r.url).host; } catch (e) { host = ""; }
  $("dl-login-host").textContent = host ? t("dlLoginFor").replace("{host}", host) : "";
  $("dl-login-user").value = "";
  $("dl-login-password").value = "";
  syncCheck("dl-login-remember", false);
  openModal("dl-login-modal");
  $("dl-login-user").focus();
}

function closeDownloadLogin() {
  $("dl-login-password").value = "";
  closeModal("dl-login-modal");
}

function submitDownloadLogin() {
  const user = $("dl-login-user").value;
  if (!user.trim()) { $("dl-login-user").focus(); return; }
  backend.set_download_login(dlLoginJob, user, $("dl-login-password").value, $("dl-login-remember").checked);
  closeDownloadLogin();
}

function wireDownloadLogin() {
  $("dl-login-submit").addEventListener("click", submitDownloadLogin);
  $("dl-login-remember").addEventListener("change", function () { syncCheck("dl-login-remember", $("dl-login-remember").checked); });
  $("dl-login-password").addEventListener("keydown", function (e) { if (e.key === "Enter") submitDownloadLogin(); });
  document.querySelectorAll("#dl-login-modal .dl-login-cancel").forEach(function (b) { b.addEventListener("click", closeDownloadLogin); });
}
