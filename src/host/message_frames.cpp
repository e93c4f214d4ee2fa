#include "host/message_frames.h"

#include "host/web_host.h"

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

std::string textFrame(std::string_view name, std::string_view text) {
    std::string f;
    f.reserve(name.size() + text.size() + 2);
    f += 't';
    f.append(name);
    f += '\n';
    f.append(text);
    return f;
}

std::string partFrame(std::string_view name, uint64_t id, std::string_view part) {
    std::string f = "p" + std::to_string(id) + "\n";
    f.reserve(f.size() + name.size() + part.size() + 1);
    f.append(name);
    f += '\n';
    f.append(part);
    return f;
}

std::string endFrame(std::string_view name, uint64_t id, size_t count, std::string_view last) {
    std::string f = "e" + std::to_string(id) + "\n" + std::to_string(count) + "\n";
    f.reserve(f.size() + name.size() + last.size() + 1);
    f.append(name);
    f += '\n';
    f.append(last);
    return f;
}

std::string messageTransportScript(const std::string& namesJson) {
    return R"JS((function () {
  var port = window.chrome && window.chrome.webview;
  if (!port) return;
  var names = )JS" + namesJson + R"JS(;
  var limit = )JS" + std::to_string(kMaxCallBytes) + R"JS(;
  // Ids start at a random place in each document: a reply still on its way to the document
  // before a reload never settles a call of the new one.
  var pending = {}, next = 1 + Math.floor(Math.random() * 2147483647) * 4096;
  port.addEventListener("message", function (ev) {
    var data = ev.data;
    if (typeof data !== "string") return;
    var tag = data.charAt(0);
    if (tag === "j") {
      var signal;
      try { signal = JSON.parse(data.slice(1)); } catch (e) { console.log(e); return; }
      if (window.__emit) window.__emit.apply(window, signal);
      return;
    }
    if (tag === "t") {
      var nl = data.indexOf("\n");
      if (window.__emit) window.__emit(data.slice(1, nl), data.slice(nl + 1));
      return;
    }
    if (tag === "p") {
      var at = data.indexOf("\n"), named = data.indexOf("\n", at + 1);
      if (window.__textPart) window.__textPart(Number(data.slice(1, at)), data.slice(named + 1), data.slice(at + 1, named));
      return;
    }
    if (tag === "e") {
      var a = data.indexOf("\n"), b = data.indexOf("\n", a + 1), c = data.indexOf("\n", b + 1);
      if (window.__textEnd) window.__textEnd(data.slice(b + 1, c), Number(data.slice(1, a)), Number(data.slice(a + 1, b)), data.slice(c + 1));
      return;
    }
    if (tag !== "r") return;
    var m = JSON.parse(data.slice(1));
    var p = pending[m.id];
    if (!p) return;
    delete pending[m.id];
    if (Object.prototype.hasOwnProperty.call(m, "error")) p.reject(new Error(m.error));
    else p.resolve(m.result);
  });
  names.forEach(function (name) {
    window[name] = function () {
      var args = Array.prototype.slice.call(arguments);
      return new Promise(function (resolve, reject) {
        var id = next++;
        var msg = JSON.stringify({ id: id, name: name, args: args });
        if (msg.length > limit / 3 && new TextEncoder().encode(msg).length > limit) {
          reject(new Error("call too large"));
          return;
        }
        pending[id] = { resolve: resolve, reject: reject };
        port.postMessage("c" + msg);
      });
    };
  });
  // Files from another program: the web view hands their paths to the host with the message.
  // The page's own entries dragged back in carry their own type and are the page's to drop.
  window.addEventListener("drop", function (ev) {
    var dt = ev.dataTransfer;
    if (!dt || !dt.files || dt.files.length === 0 || !port.postMessageWithAdditionalObjects) return;
    if (Array.prototype.indexOf.call(dt.types || [], "application/x-oskeli-entries") >= 0) return;
    port.postMessageWithAdditionalObjects("d" + JSON.stringify({ x: ev.clientX, y: ev.clientY, move: ev.shiftKey }), dt.files);
  }, true);
})();)JS";
}
