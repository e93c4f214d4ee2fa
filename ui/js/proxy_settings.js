// The download proxy dialog (Settings → Proxy…): none, the system's, or a manual HTTP or SOCKS5
// proxy with an optional login. The password goes to the host, which keeps it in the system's
// secret store; the field stays empty, and an empty field keeps the password kept.
// State: none beyond the dialog's fields. settings.js wires the button; startup.js calls wireProxySettings.
"use strict";

function showProxyFields() { $("proxy-manual").style.display = $("proxy-mode").value === "manual" ? "" : "none"; }

function openProxySettings() {
  $("proxy-error").textContent = "";
  $("proxy-password").value = "";
  backend.get_config(function (text) {
    let c = {};
    try { c = typeof text === "string" ? JSON.parse(text) : (text || {}); } catch (e) { c = {}; }
    $("proxy-mode").value = c.proxy_mode || "system";
    $("proxy-type").value = c.proxy_type || "http";
    $("proxy-host").value = c.proxy_host || "";
    $("proxy-port").value = c.proxy_port ? String(c.proxy_port) : "";
    $("proxy-user").value = c.proxy_user || "";
    showProxyFields();
    openModal("proxy-modal");
    Promise.resolve(backend.proxy_password_kept()).then(function (kept) {
      $("proxy-password").placeholder = kept ? "Kept — type to change" : "";
    }, function () {});
  });
}

function closeProxySettings() { closeModal("proxy-modal"); }

function saveProxySettings() {
  const mode = $("proxy-mode").value;
  const host = $("proxy-host").value.trim(), user = $("proxy-user").value.trim();
  const port = Number($("proxy-port").value.trim());
  if (mode === "manual" && (!host || /\s/.test(host) || !Number.isInteger(port) || port < 1 || port > 65535)) {
    $("proxy-error").textContent = "Enter the proxy's server and a port from 1 to 65535";
    return;
  }
  const ok = backend.set_download_proxy(mode, $("proxy-type").value, mode === "manual" ? host : "",
    mode === "manual" ? port : 0, mode === "manual" ? user : "", mode === "manual" ? $("proxy-password").value : "");
  Promise.resolve(ok).then(function (saved) {
    $("proxy-password").value = "";
    if (saved) { closeProxySettings(); showToast("Proxy saved"); }
    else $("proxy-error").textContent = "The proxy was not saved";
  }, function () {});
}

function wireProxySettings() {
  $("set-proxy-btn").addEventListener("click", openProxySettings);
  $("proxy-mode").addEventListener("change", showProxyFields);
  $("proxy-save").addEventListener("click", saveProxySettings);
  document.querySelectorAll("#proxy-modal .proxy-cancel").forEach(function (b) { b.addEventListener("click", closeProxySettings); });
}
