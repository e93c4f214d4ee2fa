#include "host/message_frames.h"

#include "host/web_core.h"

namespace {
constexpr std::string_view kSignalHead = "window.__emit && window.__emit(";
}

std::optional<std::string> signalFrameOf(std::string_view script) {
    if (script.size() < kSignalHead.size() + 1 || script.substr(0, kSignalHead.size()) != kSignalHead ||
        script.back() != ')')
        return std::nullopt;
    std::string frame = "j[";
    frame.append(script.substr(kSignalHead.size(), script.size() - kSignalHead.size() - 1));
    frame += ']';
    return frame;
}

std::string messageTransportAdapter() {
    return R"JS(function (receive, lost) {
  var port = window.chrome && window.chrome.webview;
  if (!port) return null;
  port.addEventListener("message", function (ev) {
    var data = ev.data;
    if (typeof data !== "string") return;
    if (data.charAt(0) !== "j") {
      receive(data);
      return;
    }
    var signal;
    try { signal = JSON.parse(data.slice(1)); } catch (e) { console.log(e); return; }
    if (window.__emit) window.__emit.apply(window, signal);
  });
  // Files from another program: the web view hands their paths to the host with the message.
  // The page's own entries dragged back in carry their own type and are the page's to drop.
  window.addEventListener("drop", function (ev) {
    var dt = ev.dataTransfer;
    if (!dt || !dt.files || dt.files.length === 0 || !port.postMessageWithAdditionalObjects) return;
    if (Array.prototype.indexOf.call(dt.types || [], "application/x-oskeli-entries") >= 0) return;
    port.postMessageWithAdditionalObjects("d" + JSON.stringify({ x: ev.clientX, y: ev.clientY, move: ev.shiftKey }), dt.files);
  }, true);
  return function (text) { port.postMessage("c" + text); };
})JS";
}

std::string messageTransportScript(const std::string& namesJson) {
    return transportScript(namesJson, messageTransportAdapter());
}
