function logLine(text) {
  document.getElementById("log").textContent += text + "\n";
}

function startUp() {
  if (!window.backend) {
    logLine("no backend");
    return;
  }
  backend.theme_changed.connect(function (id) { document.getElementById("theme").textContent = id; });
  backend.language_changed.connect(function (code) { document.getElementById("language").textContent = code; });
  backend.init_finished.connect(function () { logLine("init_finished"); });
  backend.initialize();
  backend.get_version(function (v) { document.getElementById("version").textContent = v; });
}

document.addEventListener("DOMContentLoaded", startUp);
